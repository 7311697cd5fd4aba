// The agent program serves the sessions' agent protocol: in its namespace the protocol's names
// (the messages, the link, the region, the sharing rules) are its own.
#pragma once

#include "sessions/link.h"
#include "sessions/listing.h"
#include "sessions/protocol.h"
#include "sessions/region.h"
#include "sessions/sharing.h"

namespace agent {
using namespace sessions::agent;
}  // namespace agent
