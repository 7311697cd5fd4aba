// Files and handles: DosOpen, DosQFHandState, DosQHandType, DosRead, DosWrite, DosClose.
//
//   platform::Handle h;
//   if (platform::DosOpen("cmds.tal", &h, kAttributeReadOnly, kOpenIfExistsFailIfNot,
//                         kShareDenyNone | kAccessReadOnly) == 0) { ... DosRead(h, ...) ... }
//
// Every call returns 0 or an OS/2 error code. Opening never creates anything. A name in the
// pipe namespace (see pipe_names.h) is opened as the client end of a named pipe.
#pragma once

#include <cstdint>

#include "platform/error_codes.h"
#include "platform/handles.h"

namespace platform {

Os2Error DosOpen(const char* name, Handle* handle, std::uint16_t attribute, std::uint16_t openFlag,
                 std::uint16_t openMode);

// The handle's state word: access mode in bits 0 to 2 (kStateReadWrite for read-write).
Os2Error DosQFHandState(Handle handle, std::uint16_t* state);

// The handle's kind in the low byte of *type: file, character device or message pipe.
// Byte-stream pipes and FIFOs keep no message boundaries and report kHandleTypeFile.
Os2Error DosQHandType(Handle handle, std::uint16_t* type, std::uint16_t* deviceAttribute);

// Reads up to length bytes. On a terminal a line ends with CR LF, as the keyboard device of
// the old system delivered it. 0 bytes read means end of input.
Os2Error DosRead(Handle handle, void* buffer, std::uint16_t length, std::uint16_t* bytesRead);

// Writes all length bytes (one message on a message pipe). A reader that has gone gives an
// error code, never a signal.
Os2Error DosWrite(Handle handle, const void* buffer, std::uint16_t length,
                  std::uint16_t* bytesWritten);

Os2Error DosClose(Handle handle);

}  // namespace platform
