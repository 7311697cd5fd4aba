// The host session list of the -S status: one QUERY_SESSIONS call, its host sessions as rows.
#pragma once

#include <cstdint>
#include <string>

namespace interpreter {

// Appends the list (or the no-session or error line) to statusText; returns the return code.
std::uint16_t listHostSessions(std::string& statusText);

}  // namespace interpreter
