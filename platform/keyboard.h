// The keyboard: KbdCharIn without waiting and KbdFlushBuffer on keyboard handle 0, and the
// terminal modes that reading it needs.
//
//   platform::KeyboardPolling polling;          // keys arrive one by one, unechoed
//   platform::KbdFlushBuffer(0);
//   platform::KeyData key{};
//   platform::KbdCharIn(&key, platform::kIoNoWait, 0);
//   if (key.received && key.scanCode == platform::kScanCodeEsc) ...
//
// The keyboard is the controlling terminal. Esc is scan code 1; an escape sequence (an arrow
// key, say) is a different key.
#pragma once

#include <cstdint>

#include "platform/error_codes.h"
#include "platform/terminal_modes.h"

namespace platform {

inline constexpr std::uint16_t kKeyboardHandle = 0;
inline constexpr std::uint16_t kIoNoWait = 1;
inline constexpr unsigned char kScanCodeEsc = 1;

struct KeyData {
  unsigned char charCode;
  unsigned char scanCode;  // 1 for Esc; 0 where the key is not known by its scan code
  bool received;           // false: no key was waiting
};

// Only the no-wait form exists: a key that is waiting, or none.
Os2Error KbdCharIn(KeyData* key, std::uint16_t waitFlag, std::uint16_t keyboardHandle);

// Drops every key typed so far.
Os2Error KbdFlushBuffer(std::uint16_t keyboardHandle);

// While it lives, the terminal delivers keys as they are pressed and does not echo them.
class KeyboardPolling {
 public:
  KeyboardPolling();

 private:
  TerminalModeChange change_;
};

// While it lives, standard input, when it is a terminal, does not echo what is typed; the
// line end is still echoed so that the cursor moves on.
class StandardInputUnechoed {
 public:
  StandardInputUnechoed();

 private:
  TerminalModeChange change_;
};

}  // namespace platform
