// A stand-in for the screen and keyboard: screen text is recorded, keys are scripted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace fakes {

// Everything written with VioWrtTTY since the last reset.
const std::string& screenText();

// The k-th KbdCharIn call returns keys[k]; calls beyond the script find no key.
void scriptKeys(std::vector<std::optional<platform::KeyData>> keys);
int keyboardFlushes();
int keyReads();

// The width VioGetMode tells; 80 after a reset.
void setScreenColumns(std::uint16_t columns);

void resetConsole();

inline platform::KeyData escKey() {
  return {0x1b, platform::kScanCodeEsc, true};
}
inline platform::KeyData letterKey(char c) {
  return {static_cast<unsigned char>(c), 0, true};
}

}  // namespace fakes
