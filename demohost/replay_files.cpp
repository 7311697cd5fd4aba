#include "demohost/replay_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "recording/recording_check.h"
#include "recording/recording_source.h"

namespace demohost {

namespace {

// Larger than any recording a session makes in a working day.
constexpr std::streamoff kMaxFileBytes = 256 << 20;

bool readText(const std::string& path, std::string& text, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  file.seekg(0, std::ios::end);
  std::streamoff size = file.tellg();
  if (size > kMaxFileBytes) {
    error = path + ": larger than a recording can be (256 MiB)";
    return false;
  }
  file.seekg(0);
  text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (file.bad()) {
    error = path + ": cannot be read";
    return false;
  }
  return true;
}

}  // namespace

bool loadRecording(const std::string& path, ReplaySource& into, std::string& error) {
  std::string text;
  if (!readText(path, text, error)) return false;
  recording::RecordingError e;
  if (!recording::readRecordingSource(text, into.recording, e)) {
    error = path + ": " + e.text();
    return false;
  }
  into.name = path;
  return true;
}

bool loadRecordings(const std::vector<std::string>& paths, recording::MatchRule rule,
                    std::vector<ReplaySource>& into, std::string& error) {
  for (const std::string& path : paths) {
    ReplaySource s;
    if (!loadRecording(path, s, error)) return false;
    if (rule == recording::MatchRule::Strict) {
      for (const recording::RecordLine& l : s.recording.lines) {
        if (l.marks.empty()) continue;
        error = path + ": line " + std::to_string(l.lineNumber) +
                ": a marked field cannot be matched byte for byte (--strict)";
        return false;
      }
    }
    into.push_back(std::move(s));
  }
  return true;
}

int checkRecordingFile(const std::string& path) {
  ReplaySource s;
  std::string error;
  if (!loadRecording(path, s, error)) {
    std::fprintf(stderr, "talvor-host: %s\n", error.c_str());
    return 1;
  }
  recording::CheckReport report = recording::checkRecording(s.recording);
  std::fputs(report.text.c_str(), stdout);
  std::fflush(stdout);
  for (const recording::RecordingError& e : report.problems)
    std::fprintf(stderr, "talvor-host: %s: %s\n", path.c_str(), e.text().c_str());
  return report.problems.empty() ? 0 : 1;
}

}  // namespace demohost
