#include "sessions/sharing.h"

namespace sessions::agent {
namespace {

// Rows: the calling program's option; columns: the connected program's, in enum order.
constexpr bool kAllowed[6][6] = {
    // SUPER_W WRITE_S WRITE_W WRITE_R WRITE_N READ_W
    {true, true, true, false, false, true},      // SUPER_WRITE
    {true, false, false, false, false, false},   // WRITE_SUPER
    {true, false, true, false, false, true},     // WRITE_WRITE
    {false, false, false, false, false, true},   // WRITE_READ
    {false, false, false, false, false, false},  // WRITE_NONE
    {true, false, true, true, false, true},      // READ_WRITE
};

}  // namespace

std::string_view sharingName(Sharing sharing) {
  for (const SharingName& row : kSharingNames) {
    if (row.sharing == sharing) return row.name;
  }
  return "?";
}

std::optional<Sharing> sharingFromByte(std::uint8_t byte) {
  if (byte >= kSharingNames.size()) return std::nullopt;
  return static_cast<Sharing>(byte);
}

bool sharingAllowed(Sharing calling, Sharing connected) {
  return kAllowed[static_cast<int>(calling)][static_cast<int>(connected)];
}

bool sharingAllowed(Sharing calling, std::string_view callingKey, Sharing connected,
                    std::string_view connectedKey) {
  return callingKey == connectedKey && sharingAllowed(calling, connected);
}

}  // namespace sessions::agent
