// Checks a recording as a 3270 session, beyond its form: each host record applies as a data
// stream, each terminal record reads against the screen it was typed on, and the terminal
// sends only when the host has given it the turn (the keyboard restored, or a read or a query
// asked for) and the host has answered it in between. Along the way it shows the screens the
// host records build and the terminal's records between them, as a person reviews them.
//
//   CheckReport report = checkRecording(recording);
//   fputs(report.text.c_str(), stdout);
//   for (const RecordingError& e : report.problems) print(e.text());
#pragma once

#include <string>
#include <vector>

#include "recording/recording.h"
#include "recording/recording_parser.h"

namespace recording {

struct CheckReport {
  std::vector<RecordingError> problems;
  // "screen after line 12 (+1.250):" with the screen's rows, then "line 14 (+3.000) client:
  // Enter cursor(...)" for each terminal record, and last who closed the connection.
  std::string text;
};

CheckReport checkRecording(const Recording& recording);

}  // namespace recording
