// The return codes of the EHLLAPI functions, as the position word carries them back, under
// the names the library's own code uses. The numbers are those of the public header.
#pragma once

#include <cstdint>

#include "ehllapi/hllapi.h"

namespace ehllapi {

using ReturnCode = std::uint16_t;

inline constexpr ReturnCode kRcOk = HLLAPI_RC_OK;
inline constexpr ReturnCode kRcNotConnected = HLLAPI_RC_NOT_CONNECTED;
inline constexpr ReturnCode kRcBadParameter = HLLAPI_RC_BAD_PARAMETER;
inline constexpr ReturnCode kRcBusy = HLLAPI_RC_BUSY;
inline constexpr ReturnCode kRcInhibited = HLLAPI_RC_INHIBITED;
inline constexpr ReturnCode kRcTruncated = HLLAPI_RC_TRUNCATED;
inline constexpr ReturnCode kRcBadPosition = HLLAPI_RC_BAD_POSITION;
inline constexpr ReturnCode kRcNoPriorStart = HLLAPI_RC_NO_PRIOR_START;
inline constexpr ReturnCode kRcSystemError = HLLAPI_RC_SYSTEM_ERROR;
inline constexpr ReturnCode kRcUnsupported = HLLAPI_RC_UNSUPPORTED;
inline constexpr ReturnCode kRcUnavailable = HLLAPI_RC_UNAVAILABLE;
inline constexpr ReturnCode kRcSessionStopped = HLLAPI_RC_SESSION_STOPPED;
inline constexpr ReturnCode kRcUndefinedKey = HLLAPI_RC_UNDEFINED_KEY;
inline constexpr ReturnCode kRcOiaUpdated = HLLAPI_RC_OIA_UPDATED;
inline constexpr ReturnCode kRcPsUpdated = HLLAPI_RC_PS_UPDATED;
inline constexpr ReturnCode kRcPsAndOiaUpdated = HLLAPI_RC_PS_AND_OIA_UPDATED;
inline constexpr ReturnCode kRcNotFound = HLLAPI_RC_NOT_FOUND;
inline constexpr ReturnCode kRcNoKeys = HLLAPI_RC_NO_KEYS;
inline constexpr ReturnCode kRcHostUpdate = HLLAPI_RC_HOST_UPDATE;
inline constexpr ReturnCode kRcFieldLengthZero = HLLAPI_RC_FIELD_LENGTH_ZERO;
inline constexpr ReturnCode kRcQueueOverflow = HLLAPI_RC_QUEUE_OVERFLOW;
inline constexpr ReturnCode kRcApiLocked = HLLAPI_RC_API_LOCKED;
inline constexpr ReturnCode kRcCommConnected = HLLAPI_RC_COMM_CONNECTED;
inline constexpr ReturnCode kRcCommDisconnected = HLLAPI_RC_COMM_DISCONNECTED;

// CONVERT_POS_ROW_COL puts a status, not a return code, in the position word.
inline constexpr ReturnCode kConvertInvalidInput = HLLAPI_CONVERT_INVALID_INPUT;
inline constexpr ReturnCode kConvertInvalidPsid = HLLAPI_CONVERT_INVALID_PSID;
inline constexpr ReturnCode kConvertInvalidOption = HLLAPI_CONVERT_INVALID_OPTION;

}  // namespace ehllapi
