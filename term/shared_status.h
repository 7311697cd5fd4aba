// The status line's words for a session the agent holds, from the agent's listing.
#pragma once

#include <cstdint>
#include <string>

#include "sessions/protocol.h"

namespace term {

// The status line's text for a shared session: "A DEMO | talvor[4123] WRITE_SUPER RESERVE",
// after the letter the name (the long name, or the switch name a program set). Terminals are
// counted, not listed, except the one that has taken the session over: "A DEMO | TAKEN OVER by
// talvor-term[77] | ...", or "TAKEN OVER here" when its pid is ownPid.
std::string describeShared(char session, const std::string& name,
                           const sessions::agent::Listing& listing, uint32_t ownPid);

// The programs attached to the session, by name and pid: "talvor[4123], rexx[4200]".
std::string programsOn(char session, const sessions::agent::Listing& listing);

}  // namespace term
