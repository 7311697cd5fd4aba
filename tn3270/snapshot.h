// One consistent copy of a session's state: what the session hands the application, and what
// the protocol core fills in.
#pragma once

#include <bitset>
#include <cstdint>

#include "tn3270/codepage.h"
#include "tn3270/file_transfer_fields.h"
#include "tn3270/oia.h"
#include "tn3270/screen.h"

namespace tn3270 {

// What went over the connection since it opened: bytes as read and written (inside TLS), and
// the host's records and the terminal's own (each ended by EOR; TN3270E responses aside).
struct Traffic {
  uint64_t bytesIn = 0, recordsIn = 0;
  uint64_t bytesOut = 0, recordsOut = 0;
};

// The Telnet options on, on each side, and the TN3270E functions agreed (bit n: function n).
struct TelnetOptions {
  std::bitset<256> local, host;
  uint32_t functions = 0;
};

struct Snapshot {
  Screen screen;  // current size, cells, cursor; fields through screen.fields()
  Oia oia;
  // Count the changes the host side made since the session opened, each only ever growing:
  // screenUpdates for every host write that touched the buffer, cursor or size; oiaUpdates
  // for every change of the OIA that the application did not make itself (unlock by the
  // host, connection state, disconnect). The application's own typing counts in neither.
  uint64_t screenUpdates = 0;
  uint64_t oiaUpdates = 0;
  // Host writes that sounded the alarm (the WCC's sound-alarm bit), only ever growing.
  uint64_t alarms = 0;
  // Default (EW) and alternate (EWA) sizes of the model.
  uint16_t defaultRows = 24, defaultCols = 80;
  uint16_t alternateRows = 24, alternateCols = 80;
  const CodePage* codePage = &defaultCodePage();
  // The DDM buffer the terminal reported: what a file transfer on the session sizes its
  // records by.
  uint16_t dftBufferSize = dft::kDefaultBufferSize;
  // Of the connection last opened; kept once it has ended.
  Traffic traffic;
  TelnetOptions telnet;
};

}  // namespace tn3270
