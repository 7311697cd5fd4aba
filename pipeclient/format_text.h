// printf-style formatting into a string, for the clients' message and result texts.
#pragma once

#include <string>

namespace pipeclient {

[[gnu::format(printf, 1, 2)]] std::string formatText(const char* format, ...);

}  // namespace pipeclient
