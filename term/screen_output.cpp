#include "term/screen_output.h"

#include <filesystem>
#include <memory>

#include "platform/log_file.h"
#include "platform/program_feed.h"

namespace term {

namespace {

// lp hands the job to the print system and ends; this long is past any print system's hold-up.
constexpr int kPrintTimeoutMs = 30000;

std::string firstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

}  // namespace

ScreenOutput appendScreen(const std::string& text, const std::string& file) {
  std::string why;
  std::unique_ptr<platform::LogFile> log = platform::LogFile::open(file, 0, &why);
  if (!log || !log->append(text + '\n')) {
    return {false, "cannot write " + file + (why.empty() ? "" : ": ") + why};
  }
  std::error_code error;
  const std::filesystem::path where = std::filesystem::absolute(file, error).lexically_normal();
  return {true, "screen appended to " + (error ? file : where.string())};
}

ScreenOutput printScreen(const std::string& text) {
  const platform::FedRun run = platform::feedProgram({"lp"}, text, kPrintTimeoutMs);
  const std::string said = firstLine(run.output);
  switch (run.end) {
    case platform::FedEnd::NotFound:
      return {false, "no print system: lp is not installed"};
    case platform::FedEnd::Failed:
      return {false, "cannot print: " + run.error};
    case platform::FedEnd::Exited:
      break;
  }
  if (run.status != 0) {
    return {false, "not printed: " +
                       (said.empty() ? "lp ended with " + std::to_string(run.status) : said)};
  }
  return {true, "screen sent to lp" + (said.empty() ? "" : ": " + said)};
}

}  // namespace term
