#include "ehllapi/clipboard.h"

#include <cstdlib>

#include "platform/program_feed.h"
#include "platform/program_start.h"
#include "platform/utf8.h"

namespace ehllapi {
namespace {

// Time enough for a clipboard tool to take or give the text.
constexpr int kToolTimeoutMs = 10000;

bool named(const char* display) {
  return display != nullptr && display[0] != '\0';
}

// The absolute folders of PATH, in order.
std::vector<std::string> pathFolders() {
  std::vector<std::string> folders;
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    if (folder.starts_with('/')) folders.emplace_back(folder);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return folders;
}

// The next character of UTF-8 text, or nothing for a byte that does not begin a well-formed
// one (which is then skipped alone).
std::optional<char32_t> nextCharacter(std::string_view& text) {
  const platform::Utf8Char next = platform::nextUtf8(text);
  if (next.status != platform::Utf8Status::Whole) {
    text.remove_prefix(1);
    return std::nullopt;
  }
  text.remove_prefix(next.length);
  return next.character;
}

}  // namespace

ClipboardTool chooseClipboard(const char* waylandDisplay, const char* x11Display,
                              const std::function<std::string(const std::string&)>& find) {
  ClipboardTool tool;
  if (named(waylandDisplay)) {
    const std::string copy = find("wl-copy"), paste = find("wl-paste");
    if (!copy.empty() && !paste.empty()) {
      tool.copy = {copy};
      tool.paste = {paste, "--no-newline"};
      return tool;
    }
  }
  if (named(x11Display)) {
    if (const std::string xclip = find("xclip"); !xclip.empty()) {
      tool.copy = {xclip, "-selection", "clipboard", "-in"};
      tool.paste = {xclip, "-selection", "clipboard", "-out"};
      return tool;
    }
    if (const std::string xsel = find("xsel"); !xsel.empty()) {
      tool.copy = {xsel, "--clipboard", "--input"};
      tool.paste = {xsel, "--clipboard", "--output"};
      return tool;
    }
  }
  if (named(waylandDisplay) && named(x11Display)) {
    tool.missing = "no desktop clipboard: wl-copy and wl-paste, xclip and xsel are not installed";
  } else if (named(waylandDisplay)) {
    tool.missing =
        "no desktop clipboard: WAYLAND_DISPLAY is set, but wl-copy and wl-paste are "
        "not installed";
  } else if (named(x11Display)) {
    tool.missing = "no desktop clipboard: DISPLAY is set, but neither xclip nor xsel is installed";
  } else {
    tool.missing = "no desktop clipboard: neither WAYLAND_DISPLAY nor DISPLAY is set";
  }
  return tool;
}

ClipboardTool clipboardHere() {
  const std::vector<std::string> folders = pathFolders();
  return chooseClipboard(
      std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"),
      [&](const std::string& name) { return platform::findProgram(name, folders); });
}

bool putOnClipboard(const ClipboardTool& tool, std::string_view utf8, std::string* why) {
  // The tool leaves an owner of the clipboard behind that keeps what it was given: its output
  // is not waited for.
  const platform::FedRun run =
      platform::feedProgram(tool.copy, utf8, kToolTimeoutMs, platform::FedOutput::None);
  if (run.end == platform::FedEnd::Exited && run.status == 0) return true;
  *why = run.end == platform::FedEnd::Exited
             ? tool.copy[0] + " ended with status " + std::to_string(run.status)
             : run.error;
  return false;
}

bool readClipboard(const ClipboardTool& tool, std::string* utf8, std::string* why) {
  const platform::FedRun run =
      platform::feedProgram(tool.paste, "", kToolTimeoutMs, platform::FedOutput::StandardOutput);
  if (run.end == platform::FedEnd::Exited && run.status == 0) {
    *utf8 = run.output;
    return true;
  }
  *why = run.end == platform::FedEnd::Exited
             ? tool.paste[0] + " ended with status " + std::to_string(run.status) +
                   " (an empty clipboard, or no display to reach)"
             : run.error;
  return false;
}

std::string utf8FromLocal(std::string_view local, const tn3270::CodePage& page) {
  std::string out;
  for (char byte : local) {
    const std::optional<char32_t> c = page.character(static_cast<std::uint8_t>(byte));
    platform::appendUtf8(out, c && *c >= 0x20 ? *c : U' ');
  }
  return out;
}

std::string localFromUtf8(std::string_view utf8, const tn3270::CodePage& page) {
  if (utf8.ends_with("\r\n")) {
    utf8.remove_suffix(2);
  } else if (utf8.ends_with('\n')) {
    utf8.remove_suffix(1);
  }
  std::string out;
  while (!utf8.empty()) {
    if (utf8.starts_with("\r\n")) {
      utf8.remove_prefix(2);
      out += ' ';
      continue;
    }
    const std::optional<char32_t> c = nextCharacter(utf8);
    if (c && *c < 0x20) {  // line ends and tabs: a blank
      out += ' ';
      continue;
    }
    const std::optional<std::uint8_t> byte = c ? page.localOf(*c) : std::nullopt;
    out += byte ? char(*byte) : '?';
  }
  return out;
}

}  // namespace ehllapi
