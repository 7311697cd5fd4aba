#include "interpreter/host_wait.h"

#include <cstring>
#include <string_view>

#include "ehllapi/function_table.h"
#include "ehllapi/hllapi.h"
#include "interpreter/interpreter_state.h"
#include "interpreter/replies.h"
#include "interpreter/wait_notice.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace interpreter {

namespace {

constexpr std::uint32_t kSearchPause = 0xD0;  // 208 ms

// The notice of a wait on the terminal, from the first search that did not find the string
// to the end of the wait, however it ends.
class WaitNotice {
 public:
  void show(std::string_view waitString) {
    if (shown_) return;
    platform::VioModeInfo mode;
    platform::VioGetMode(&mode, platform::kVioHandle);
    writeScreen(waitNotice(waitString, mode.columns));
    shown_ = true;
  }
  ~WaitNotice() {
    if (shown_) writeScreen(kWaitNoticeErase);
  }

 private:
  bool shown_ = false;
};

// A number the table does not know is not exempt, so the WAIT is still made.
bool isExempt(std::uint16_t functionNumber) {
  const ehllapi::FunctionFacts* function = ehllapi::findFunction(functionNumber);
  return function != nullptr && !function->autoWaitFollows();
}

std::string_view autoWaitMessage(std::uint16_t returnCode) {
  switch (returnCode) {
    case HLLAPI_RC_NOT_CONNECTED:
      return "AWAITERR: Autowait ERROR, Application Not Connected to a Valid Session\r\n";
    case HLLAPI_RC_BUSY:
      return "AWAITERR: Autowait ERROR, Wait Timeout While in XCLOCK or XSYSTEM\r\n";
    case HLLAPI_RC_INHIBITED:
      return "AWAITERR: Autowait ERROR, Keyboard is locked\r\n";
    case HLLAPI_RC_SYSTEM_ERROR:
      return "AWAITERR: Autowait ERROR, A System Error Occurred\r\n";
    default:
      return "AWAITERR: Autowait ERROR, An Unknown Error Occurred\r\n";
  }
}

}  // namespace

std::int16_t runAutoWait(std::uint16_t functionNumber, char (&message)[kMessageCapacity]) {
  if (isExempt(functionNumber)) return 0;
  std::uint16_t function = HLLAPI_WAIT;
  char data[1] = {' '};
  std::uint16_t length = 0;
  std::uint16_t position = 0;
  hllapiBounded(&function, data, sizeof data, &length, &position);
  const auto returnCode = static_cast<std::int16_t>(position);
  // Codes above 32767 turn negative in the cast and add no message.
  if (returnCode > 0) {
    const std::string_view text = autoWaitMessage(position);
    // The search stops one byte short and the copy is cut to match, so the last byte stays zero.
    // No terminator is written, which is why the buffer must arrive cleared.
    const std::size_t used = ::strnlen(message, kMessageCapacity - 1);
    const std::size_t room = kMessageCapacity - 1 - used;
    std::memcpy(message + used, text.data(), text.size() < room ? text.size() : room);
  }
  return returnCode;
}

WaitEnd waitForString(const char* waitString, std::uint32_t limitSeconds) {
  char text[kLineLimit + 1] = {};
  std::strncpy(text, waitString, kLineLimit);
  const auto textLength = static_cast<std::uint16_t>(std::strlen(text));

  platform::KeyboardPolling polling;
  WaitNotice notice;
  platform::KbdFlushBuffer(platform::kKeyboardHandle);
  std::uint16_t position = 0;  // not reset: later searches pass the previous return code
  std::uint64_t paused = 0;    // milliseconds
  // The first search comes at once, so that a string already shown costs no pause; each
  // later one waits a pause for the host to change the screen.
  for (bool first = true;; first = false) {
    std::uint16_t length = textLength;
    platform::KeyData key{};
    platform::KbdCharIn(&key, platform::kIoNoWait, platform::kKeyboardHandle);
    if (key.received && key.scanCode == platform::kScanCodeEsc) return WaitEnd::Esc;
    if (!first) {
      platform::DosSleep(kSearchPause);
      paused += kSearchPause;
    }
    std::uint16_t function = HLLAPI_SEARCH_PS;
    hllapiBounded(&function, text, sizeof text, &length, &position);
    if (position != HLLAPI_RC_NOT_FOUND) return WaitEnd::Shown;
    notice.show(text);
    if (limitSeconds != 0 && paused >= std::uint64_t{limitSeconds} * 1000) return WaitEnd::RanOut;
  }
}

}  // namespace interpreter
