// START_PLAYING_MACRO (110): plays a macro, a command file of talvor's language, on this
// program's sessions. Every EHLLAPI line is one call of the program, in turn, as talvor runs
// the file: a line that fails is reported and the next one runs; EXIT ends the macro; talvor's
// option commands are not run here. The call returns when the macro has ended.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "ehllapi/dispatch.h"
#include "ehllapi/function_table.h"
#include "ehllapi/functions.h"
#include "ehllapi/macro_file.h"
#include "ehllapi/return_code_meanings.h"
#include "platform/printable_text.h"
#include "platform/process_info.h"
#include "sessions/report.h"

namespace ehllapi {
namespace {

constexpr std::size_t kNameAt = 2;  // after two reserved bytes
constexpr std::uintmax_t kLargestMacro = 1 << 20;
// A wait string is looked for as talvor looks for it, but not for ever: no one can press Esc.
constexpr std::chrono::milliseconds kSearchPause{208};
constexpr std::chrono::seconds kWaitStringLimit{60};

bool playing = false;  // calls are one at a time: a macro is playing now

// The macro's file: the first of the folders that holds one by that name; "" when none does.
std::string findMacro(const std::string& name, std::string* looked) {
  for (const std::string& folder : macroFolders(
           platform::executableFolder(), std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"))) {
    const std::string path = folder + "/" + name;
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) return path;
    *looked += (looked->empty() ? "" : ", ") + platform::printable(folder);
  }
  return "";
}

// One call of the macro, with a cleared data area as talvor's.
ReturnCode callOnce(std::uint16_t function, const std::string& data, std::uint16_t length,
                    std::uint16_t position) {
  char area[HLLAPI_CLASSIC_CAPACITY] = {};
  data.copy(area, sizeof area);
  dispatchCall(function, area, sizeof area, &length, &position);
  return position;
}

// Searches the PS for the text until it shows or the limit has passed.
bool waitForText(const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + kWaitStringLimit;
  while (callOnce(HLLAPI_SEARCH_PS, text, std::uint16_t(text.size()), 0) == kRcNotFound) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kSearchPause);
  }
  return true;
}

// Plays the lines; the return code of the first line that failed, or 0.
ReturnCode play(Application& app, const std::string& name, std::string_view file) {
  ReturnCode first = kRcOk;
  std::size_t number = 0;
  auto failed = [&](ReturnCode rc, const std::string& why) {
    sessions::reportProblem("macro " + platform::printable(name) + " line " +
                            std::to_string(number) + ": " + why);
    if (first == kRcOk) first = rc;
  };
  for (std::string_view text : macroLines(file)) {
    ++number;
    const MacroLine line = parseMacroLine(text);
    if (line.kind == MacroLineKind::Exit) break;
    if (line.kind == MacroLineKind::Option) {
      failed(kRcBadParameter, "option commands are talvor's own; the line was not run");
      continue;
    }
    if (line.kind != MacroLineKind::Command) continue;
    if (!line.problem.empty()) {
      failed(kRcBadParameter, platform::printable(line.problem));
      continue;
    }
    const MacroCommand& c = line.command;
    if (c.function == HLLAPI_START_PLAYING_MACRO) {
      failed(kRcBadParameter, "a macro does not start another");
      continue;
    }
    if (c.waitString && !waitForText(*c.waitString)) {
      failed(kRcBusy, "\"" + platform::printable(*c.waitString) + "\" did not show within " +
                          std::to_string(kWaitStringLimit.count()) + " s");
    }
    const ReturnCode rc = callOnce(c.function, c.data, c.length, c.position);
    const FunctionFacts* facts = findFunction(c.function);
    if (facts->succeeded(rc)) continue;
    FailureState state;
    state.connected = app.connected;
    failed(rc, explainReturnCode(c.function, rc, state));
  }
  return first;
}

}  // namespace

// +0 and +1 reserved, +2 the macro's name, up to a NUL or the length word's end.
ReturnCode startPlayingMacro(Application& app, Call& call) {
  if (app.connected == 0) return kRcNotConnected;
  if (call.length <= kNameAt || call.length > call.capacity) return kRcBadParameter;
  std::string_view name(call.data + kNameAt, call.length - kNameAt);
  name = name.substr(0, name.find('\0'));
  if (!validMacroName(name)) {
    sessions::reportProblem("START_PLAYING_MACRO: \"" + platform::printable(std::string(name)) +
                            "\" is no macro name: a file name, without a slash or \"..\"");
    return kRcBadParameter;
  }
  if (playing) return kRcBadParameter;
  const std::string shown = platform::printable(std::string(name));
  std::string looked;
  const std::string path = findMacro(std::string(name), &looked);
  if (path.empty()) {
    sessions::reportProblem("START_PLAYING_MACRO: no macro " + shown + " in " +
                            (looked.empty() ? std::string("any folder") : looked));
    return kRcBadParameter;
  }
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  std::ifstream in(path, std::ios::binary);
  if (error || size > kLargestMacro || !in) {
    sessions::reportProblem("START_PLAYING_MACRO: cannot read " + platform::printable(path) +
                            (size > kLargestMacro && !error ? ": larger than 1 MiB" : ""));
    return kRcSystemError;
  }
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  playing = true;
  const ReturnCode rc = play(app, std::string(name), file);
  playing = false;
  return rc;
}

}  // namespace ehllapi
