// The sharing options a program gives with SET_SESSION_PARMS, and the rule that decides
// whether it may connect to a session other programs already hold.
//
//   agent::sharingAllowed(Sharing::WriteSuper, Sharing::SuperWrite);   // true: a monitor
//   agent::sharingAllowed(Sharing::WriteSuper, Sharing::WriteSuper);   // false
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sessions::agent {

enum class Sharing : std::uint8_t {
  SuperWrite,
  WriteSuper,  // the default
  WriteWrite,
  WriteRead,
  WriteNone,
  ReadWrite,  // reads only; lets others write
};

inline constexpr Sharing kDefaultSharing = Sharing::WriteSuper;

struct SharingName {
  Sharing sharing;
  std::string_view name;
};
inline constexpr std::array<SharingName, 6> kSharingNames{{
    {Sharing::SuperWrite, "SUPER_WRITE"},
    {Sharing::WriteSuper, "WRITE_SUPER"},
    {Sharing::WriteWrite, "WRITE_WRITE"},
    {Sharing::WriteRead, "WRITE_READ"},
    {Sharing::WriteNone, "WRITE_NONE"},
    {Sharing::ReadWrite, "READ_WRITE"},
}};

// The last option, for the codec's range check.
constexpr Sharing lastOf(Sharing) {
  return kSharingNames.back().sharing;
}

std::string_view sharingName(Sharing sharing);
std::optional<Sharing> sharingFromByte(std::uint8_t byte);

// A KEY$ key: eight characters, or empty for none.
inline constexpr std::size_t kSharingKeyLength = 8;

// Whether a program calling with one option may join a session that a program connected with
// the other holds (the rule is symmetric), and both gave the same key (or none).
bool sharingAllowed(Sharing calling, Sharing connected);
bool sharingAllowed(Sharing calling, std::string_view callingKey, Sharing connected,
                    std::string_view connectedKey);

// A READ_WRITE program only reads.
inline bool sharingWrites(Sharing sharing) {
  return sharing != Sharing::ReadWrite;
}

}  // namespace sessions::agent
