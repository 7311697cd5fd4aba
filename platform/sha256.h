// SHA-256 (FIPS 180-4) of a byte string, for names that must not collide: the digest that
// stands for a pipe name too long for a socket address. A small implementation of its own, so
// that the platform layer needs no cryptographic library.
//
//   platform::Sha256Digest d = platform::sha256("abc");   // ba 78 16 bf ...
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace platform {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::string_view bytes);

}  // namespace platform
