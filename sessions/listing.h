// The text of talvor-agent --list: each session the agent holds, then its clients.
//
//   A  A DEMO demo: share=yes  (connected)
//        4123  talvor  WRITE_SUPER  RESERVE
#pragma once

#include <string>

#include "sessions/protocol.h"

namespace sessions::agent {

std::string formatListing(const Listing& listing);

}  // namespace sessions::agent
