// Wait's conditions that name a place on the screen, as s3270's documentation gives them
// (newer than Debian's s3270 4.1, which refuses them): CursorAt, InputFieldAt and StringAt,
// each with a row and column counted from 1 or an offset from 0, StringAt then the text. No
// I/O: the place is checked against the screen's size when the wait begins.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "tn3270/snapshot.h"

namespace s3270 {

struct WaitPosition {
  enum Kind { CursorAt, InputFieldAt, StringAt } kind = CursorAt;
  const char* name = "CursorAt";  // as messages write it
  std::optional<int> row;         // from 1, with col; else offset
  int col = 0;
  int offset = 0;
  std::string text;  // StringAt's
};

// The condition's name (in any case) and its arguments; nothing for a name that is none of
// the three. A wrong number or form of arguments gives the reason in *error.
std::optional<WaitPosition> parseWaitPosition(const std::string& name,
                                              std::span<const std::string> args,
                                              std::string* error);

// The screen address the place names on this screen; nothing when it is off the screen.
std::optional<uint16_t> waitAddress(const WaitPosition& place, const tn3270::Screen& screen);

// Whether the condition holds on the snapshot (address from waitAddress).
bool waitPositionHolds(const WaitPosition& place, uint16_t address, const tn3270::Snapshot& shot);

}  // namespace s3270
