// The 103 bytes of COPY_OIA, made from the engine's keyboard and connection state: the
// format byte, an 80-byte OIA line image and the 22 group indicator bytes. The engine keeps
// no 3270-PC OIA image, so the line image carries only the short session name and a lock
// marker, and NOT SECURE at column 36 when the host offered START_TLS and the session went on
// in the clear without it; the group bits are what programs test. `takenOver`: a person at a
// terminal has taken the shared session over, which the marker shows (X TAKEN) when the host
// leaves the keyboard free.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "tn3270/session.h"

namespace ehllapi {

inline constexpr std::size_t kOiaSize = 103;

// The lock marker the line image shows ("X CLOCK", "X SYSTEM", "X PROT", "X TAKEN" ...),
// empty while the keyboard is free.
std::string_view lockMarker(const tn3270::Oia& oia, bool takenOver);

std::array<std::uint8_t, kOiaSize> oiaImage(const tn3270::Oia& oia, char shortName,
                                            const tn3270::CodePage& page, bool takenOver);

}  // namespace ehllapi
