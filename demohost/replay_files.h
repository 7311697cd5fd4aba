// Reading the recordings talvor-host replays or checks: the file (a recording, or an s3270
// trace read as one), its parse, and whether the chosen match rule can serve it.
//
//   std::vector<ReplaySource> sources;
//   std::string error;
//   if (!loadRecordings(paths, rule, sources, error)) die(error);   // "a.rec: line 7: ..."
#pragma once

#include <string>
#include <vector>

#include "demohost/replay_session.h"

namespace demohost {

bool loadRecording(const std::string& path, ReplaySource& into, std::string& error);
bool loadRecordings(const std::vector<std::string>& paths, recording::MatchRule rule,
                    std::vector<ReplaySource>& into, std::string& error);

// talvor-host --check: the screens and the terminal's records on standard output, the
// problems on standard error; the exit status (0 sound, 1 problems or unreadable).
int checkRecordingFile(const std::string& path);

}  // namespace demohost
