// OS/2 handle numbers and the handle kinds that DosQHandType reports.
//
// Handles are Linux file descriptors carried in the 16-bit words of the old interfaces.
#pragma once

#include <cstdint>

namespace platform {

using Handle = std::uint16_t;

inline constexpr Handle kStandardInput = 0;
inline constexpr Handle kStandardOutput = 1;
inline constexpr Handle kStandardError = 2;

// Low byte of the type word of DosQHandType.
inline constexpr std::uint16_t kHandleTypeFile = 0;
inline constexpr std::uint16_t kHandleTypeDevice = 1;
inline constexpr std::uint16_t kHandleTypePipe = 2;

// DosOpen attributes, open flags and open modes that the programs use.
inline constexpr std::uint16_t kAttributeNormal = 0x0000;
inline constexpr std::uint16_t kAttributeReadOnly = 0x0001;
inline constexpr std::uint16_t kOpenIfExistsFailIfNot = 0x0001;
inline constexpr std::uint16_t kAccessReadOnly = 0x0000;
inline constexpr std::uint16_t kAccessWriteOnly = 0x0001;
inline constexpr std::uint16_t kAccessReadWrite = 0x0002;
inline constexpr std::uint16_t kAccessMask = 0x0007;
inline constexpr std::uint16_t kShareDenyNone = 0x0040;

// Bit of the DosQFHandState word that is set for a handle with read-write access.
inline constexpr std::uint16_t kStateReadWrite = 0x0002;

}  // namespace platform
