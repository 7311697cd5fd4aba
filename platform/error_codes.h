// OS/2 error codes, as the stand-in services report them, and the one table that maps
// Linux errno values onto them.
//
//   if (::open(...) < 0) return platform::os2ErrorFromErrno(errno);
#pragma once

#include <cstdint>

namespace platform {

using Os2Error = std::uint16_t;

// The codes the callers of these services know by number.
inline constexpr Os2Error kNoError = 0;
inline constexpr Os2Error kInvalidFunction = 1;
inline constexpr Os2Error kFileNotFound = 2;
inline constexpr Os2Error kPathNotFound = 3;
inline constexpr Os2Error kTooManyOpenFiles = 4;
inline constexpr Os2Error kAccessDenied = 5;
inline constexpr Os2Error kInvalidHandle = 6;
inline constexpr Os2Error kNotEnoughMemory = 8;
inline constexpr Os2Error kInvalidAccess = 12;
inline constexpr Os2Error kSharingViolation = 32;
inline constexpr Os2Error kInvalidParameter = 87;
inline constexpr Os2Error kInterrupted = 95;
inline constexpr Os2Error kBrokenPipe = 109;
inline constexpr Os2Error kOpenFailed = 110;
inline constexpr Os2Error kDiskFull = 112;
inline constexpr Os2Error kTimeout = 121;
inline constexpr Os2Error kInvalidName = 123;
inline constexpr Os2Error kNameTooLong = 206;
inline constexpr Os2Error kBadPipe = 230;
inline constexpr Os2Error kPipeBusy = 231;
inline constexpr Os2Error kPipeNotConnected = 233;
inline constexpr Os2Error kMoreData = 234;

// Maps an errno value to the OS/2 code that the old system gave for the same failure.
// Values with no OS/2 counterpart map to kInvalidFunction.
Os2Error os2ErrorFromErrno(int errnoValue);

}  // namespace platform
