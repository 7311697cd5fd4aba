// Text from outside (a host's message, a name a program gave) made safe to print on a
// terminal: its control characters, C0, DEL and C1, become '?', so that it cannot steer the
// terminal it is shown on. Other bytes pass unchanged.
//
//   std::cerr << platform::printable(hostMessage);
#pragma once

#include <string>

namespace platform {

std::string printable(std::string text);

}  // namespace platform
