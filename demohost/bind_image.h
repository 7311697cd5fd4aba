// The SNA BIND the host sends in TN3270E when BIND-IMAGE was agreed: an LU type 2 session
// with the default 24x80 size and the terminal's alternate size, and the host's PLU name.
#pragma once

#include <cstdint>
#include <vector>

#include "demohost/terminal_type.h"

namespace demohost {

std::vector<uint8_t> bindImage(const TerminalType& terminal);

// The UNBIND payload: reason 01, normal end.
std::vector<uint8_t> unbindNormal();

}  // namespace demohost
