// The return codes of the EHLLAPI functions, as the position word carries them back.
#pragma once

#include <cstdint>

namespace ehllapi {

using ReturnCode = std::uint16_t;

inline constexpr ReturnCode kRcOk = 0;
inline constexpr ReturnCode kRcNotConnected = 1;  // no host-connected PS, or invalid PSID
inline constexpr ReturnCode kRcBadParameter = 2;
inline constexpr ReturnCode kRcBusy = 4;       // waiting for the host (X-clock, X-system)
inline constexpr ReturnCode kRcInhibited = 5;  // keyboard locked, protected target, bad key
inline constexpr ReturnCode kRcTruncated = 6;
inline constexpr ReturnCode kRcBadPosition = 7;
inline constexpr ReturnCode kRcNoPriorStart = 8;
inline constexpr ReturnCode kRcSystemError = 9;
inline constexpr ReturnCode kRcUnsupported = 10;
inline constexpr ReturnCode kRcUnavailable = 11;
inline constexpr ReturnCode kRcSessionStopped = 12;
inline constexpr ReturnCode kRcOiaUpdated = 21;
inline constexpr ReturnCode kRcPsUpdated = 22;
inline constexpr ReturnCode kRcPsAndOiaUpdated = 23;
inline constexpr ReturnCode kRcNotFound = 24;  // string not found, unformatted PS, no field
inline constexpr ReturnCode kRcNoKeys = 25;
inline constexpr ReturnCode kRcHostUpdate = 26;  // a host update ended an IPAUSE
inline constexpr ReturnCode kRcFieldLengthZero = 28;

// CONVERT_POS_ROW_COL puts a status, not a return code, in the position word.
inline constexpr ReturnCode kConvertInvalidInput = 0;
inline constexpr ReturnCode kConvertInvalidPsid = 9998;
inline constexpr ReturnCode kConvertInvalidOption = 9999;

}  // namespace ehllapi
