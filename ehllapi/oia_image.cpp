#include "ehllapi/oia_image.h"

#include <string_view>

namespace ehllapi {
namespace {

using tn3270::ConnectionState;
using tn3270::Lock;
using tn3270::OperatorError;

// Offsets of the group bytes; bit n of a group is the mask 0x80 >> n.
constexpr std::size_t kImage = 1;
constexpr std::size_t kOnline = 81;
constexpr std::size_t kCharacterSelection = 82;
constexpr std::size_t kInsert = 87;
constexpr std::size_t kInhibit2 = 89;
constexpr std::size_t kInhibit3 = 90;
constexpr std::size_t kInhibit4 = 91;
constexpr std::size_t kCommunication = 96;
// Where the line image says that the host offered TLS and the session went on without it.
constexpr std::size_t kSecurityColumn = 36;
constexpr std::string_view kNotSecure = "NOT SECURE";

constexpr std::uint8_t bit(int n) {
  return std::uint8_t(0x80 >> n);
}

}  // namespace

std::string_view lockMarker(const tn3270::Oia& oia, bool takenOver) {
  switch (oia.lock) {
    case Lock::TerminalWait:
      return "X CLOCK";
    case Lock::SystemWait:
      return "X SYSTEM";
    case Lock::OperatorError:
      switch (oia.error) {
        case OperatorError::NumericOnly:
          return "X NUM";
        case OperatorError::Overflow:
          return "X MORE";
        case OperatorError::MinusFunction:
          return "X -f";
        default:
          return "X PROT";
      }
    case Lock::NotConnected:
      return "X NOT CONNECTED";
    case Lock::None:
      break;
  }
  return takenOver ? "X TAKEN" : "";
}

std::array<std::uint8_t, kOiaSize> oiaImage(const tn3270::Oia& oia, char shortName,
                                            const tn3270::CodePage& page, bool takenOver) {
  std::array<std::uint8_t, kOiaSize> out{};
  out[0] = 1;  // the PC/3270 format
  const std::uint8_t blank = page.host(' ');
  for (std::size_t i = 0; i < 80; ++i) out[kImage + i] = blank;
  out[kImage + 7] = page.host(std::uint8_t(shortName));
  out[kImage + 8] = 0x20;
  std::string_view marker = lockMarker(oia, takenOver);
  for (std::size_t i = 0; i < marker.size(); ++i) {
    out[kImage + 9 + i] = page.host(std::uint8_t(marker[i]));
  }
  if (oia.tlsAbandoned) {
    for (std::size_t i = 0; i < kNotSecure.size(); ++i)
      out[kImage + kSecurityColumn + i] = page.host(std::uint8_t(kNotSecure[i]));
  }

  switch (oia.connection) {
    case ConnectionState::Tn3270:
    case ConnectionState::Tn3270eLuLu:
      out[kOnline] = std::uint8_t(bit(3) | bit(5));
      break;
    case ConnectionState::Tn3270eSscpLu:
      out[kOnline] = std::uint8_t(bit(2) | bit(5));
      break;
    case ConnectionState::Tn3270eUnbound:
    case ConnectionState::Negotiating:
    case ConnectionState::Nvt:
      out[kOnline] = bit(4);
      break;
    case ConnectionState::Disconnected:
      break;
  }
  out[kCharacterSelection] = bit(3);  // alphanumeric
  if (oia.insertMode) out[kInsert] = bit(0);
  if (oia.lock == Lock::TerminalWait) out[kInhibit2] |= bit(1);
  if (oia.lock == Lock::SystemWait) out[kInhibit4] |= bit(2);
  if (oia.lock == Lock::OperatorError) {
    switch (oia.error) {
      case OperatorError::MinusFunction:
        out[kInhibit2] |= bit(3);
        break;
      case OperatorError::Overflow:
        out[kInhibit2] |= bit(4);
        break;
      default:
        out[kInhibit3] |= bit(4);
        break;  // wrong place: protected or numeric field
    }
  }
  if (oia.connection == ConnectionState::Disconnected && !oia.disconnectReason.empty()) {
    out[kCommunication] = bit(0);
  }
  return out;
}

}  // namespace ehllapi
