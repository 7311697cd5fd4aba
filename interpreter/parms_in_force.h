// The session parameters in force in the EHLLAPI library, followed from the calls talvor
// sends it: each SET_SESSION_PARMS goes through the library's own option parser, and a
// RESET_SYSTEM that answered 0 puts the defaults back. The library keeps them for the whole
// process, and so does this copy.
//
//   followSetSessionParms(dataArea, length);    // before the call is sent
//   followResetSystem(returnCode);              // after it answered
//   bytesPerPosition();                         // 2 once EAB is in force
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace interpreter {

// SET_SESSION_PARMS with this data area and length word. The library reads the first length
// bytes; a length beyond the data area is refused there, with no option taken.
void followSetSessionParms(std::string_view dataArea, std::uint16_t length);

void followResetSystem(std::uint16_t returnCode);

// The bytes the library gives for one presentation-space position: the character, and with
// EAB its extended attribute byte.
std::size_t bytesPerPosition();

}  // namespace interpreter
