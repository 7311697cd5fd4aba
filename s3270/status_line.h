// The status line s3270 writes after every action: twelve fields separated by blanks.
//   keyboard (U unlocked, L locked, an operator error too), formatting (F/U), protection of the
//   cursor's position (P/U), connection (C(host) or N), emulator mode (I 3270, C NVT,
//   P negotiating, N none), model number, rows, columns, cursor row and column (0-based),
//   window id (always 0x0: no window), the action's time in seconds.
#pragma once

#include <cstdint>
#include <string>

#include "tn3270/snapshot.h"

namespace s3270 {

struct StatusInput {
  const tn3270::Snapshot* snapshot = nullptr;  // nullptr: no session has been opened yet
  std::string host;                            // the connection field's name
  uint8_t model = 4;
  double seconds = 0;
};

std::string formatStatus(const StatusInput& in);

}  // namespace s3270
