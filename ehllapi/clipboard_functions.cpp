// COPY_PS_TO_CLIPBOARD (35) and PASTE_CLIPBOARD_TO_PS (36): the connected PS and the desktop
// clipboard (ehllapi/clipboard.h). The length word is the number of bytes, the position word
// where in the PS they start. Without a clipboard to reach they answer 10 (the function is not
// available here), with an HLLAPERR line that says why.
#include <string>
#include <vector>

#include "ehllapi/clipboard.h"
#include "ehllapi/functions.h"
#include "sessions/report.h"

namespace ehllapi {
namespace {

// The tool, or nothing with the line that says why there is none.
std::optional<ClipboardTool> reachableClipboard(const char* name) {
  ClipboardTool tool = clipboardHere();
  if (tool.available()) return tool;
  sessions::reportProblem(std::string(name) + ": " + tool.missing);
  return std::nullopt;
}

}  // namespace

ReturnCode copyPsToClipboard(Application& app, Call& call) {
  ReturnCode rc = kRcOk;
  tn3270::Snapshot shot;
  if (app.connectedSession(&rc, &shot) == nullptr) return rc;
  // The PS's bytes as COPY_PS_TO_STR gives them (its checks, its session options).
  std::vector<char> text(call.length);
  std::uint16_t length = call.length;
  Call copy{text.data(), text.size(), length, call.position};
  rc = copyPsToStr(app, copy);
  if (rc != kRcOk && rc != kRcBusy && rc != kRcInhibited) return rc;
  std::optional<ClipboardTool> tool = reachableClipboard("COPY_PS_TO_CLIPBOARD");
  if (!tool) return kRcUnsupported;
  std::string why;
  if (!putOnClipboard(*tool, utf8FromLocal({text.data(), text.size()}, *shot.codePage), &why)) {
    sessions::reportProblem("COPY_PS_TO_CLIPBOARD: " + why);
    return kRcSystemError;
  }
  return rc;
}

ReturnCode pasteClipboardToPs(Application& app, Call& call) {
  ReturnCode rc = kRcOk;
  tn3270::Snapshot shot;
  if (app.connectedSession(&rc, &shot) == nullptr) return rc;
  if (call.length == 0) return kRcBadParameter;
  if (!onScreen(shot.screen, call.position)) return kRcBadPosition;
  std::optional<ClipboardTool> tool = reachableClipboard("PASTE_CLIPBOARD_TO_PS");
  if (!tool) return kRcUnsupported;
  std::string utf8, why;
  if (!readClipboard(*tool, &utf8, &why)) {
    sessions::reportProblem("PASTE_CLIPBOARD_TO_PS: " + why);
    return kRcSystemError;
  }
  std::string text = localFromUtf8(utf8, *shot.codePage);
  if (text.empty()) return kRcBadParameter;
  // No more than the length word asks for: the rest is cut, as a copy that does not fit is.
  const bool cut = text.size() > call.length;
  if (cut) text.resize(call.length);
  rc = putTextAt(app, call.position, text);
  return rc == kRcOk && cut ? kRcTruncated : rc;
}

}  // namespace ehllapi
