#include "tests/interpreter/fakes/fake_console.h"

#include "platform/screen.h"

namespace fakes {

namespace {

std::string g_screen;
std::vector<std::optional<platform::KeyData>> g_keys;
int g_keyReads = 0;
int g_flushes = 0;
std::uint16_t g_columns = 80;

void unchanged(termios&) {}

}  // namespace

const std::string& screenText() {
  return g_screen;
}
void scriptKeys(std::vector<std::optional<platform::KeyData>> keys) {
  // The read count is not set back, so once reads have been made a new script starts at that
  // index, not at its first key.
  g_keys = std::move(keys);
}
int keyboardFlushes() {
  return g_flushes;
}
int keyReads() {
  return g_keyReads;
}

void setScreenColumns(std::uint16_t columns) {
  g_columns = columns;
}

void resetConsole() {
  g_columns = 80;
  g_screen.clear();
  g_keys.clear();
  g_keyReads = 0;
  g_flushes = 0;
}

}  // namespace fakes

namespace platform {

Os2Error VioWrtTTY(const char* text, std::uint16_t length, std::uint16_t) {
  fakes::g_screen.append(text, length);
  return kNoError;
}

Os2Error VioGetMode(VioModeInfo* mode, std::uint16_t) {
  mode->columns = fakes::g_columns;
  return kNoError;
}

Os2Error VioSetAnsi(std::uint16_t, std::uint16_t) {
  return kNoError;
}

Os2Error KbdCharIn(KeyData* key, std::uint16_t, std::uint16_t) {
  // The count goes up even when there is no key: with {nullopt, Esc} the first call gives an empty
  // KeyData and the second gives Esc.
  const auto k = static_cast<std::size_t>(fakes::g_keyReads++);
  *key = k < fakes::g_keys.size() && fakes::g_keys[k] ? *fakes::g_keys[k] : KeyData{};
  return kNoError;
}

Os2Error KbdFlushBuffer(std::uint16_t) {
  ++fakes::g_flushes;
  return kNoError;
}

// No terminal is touched: -1 is no terminal, so the mode changes do nothing.
KeyboardPolling::KeyboardPolling() : change_(-1, fakes::unchanged) {}
StandardInputUnechoed::StandardInputUnechoed() : change_(-1, fakes::unchanged) {}

}  // namespace platform
