// TN3270E codes (RFC 2355): the subnegotiation verbs, reject reasons and functions, and the
// data header's types and flags. Client and demo host both use these.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tn3270::tn3270e {

// Subnegotiation verbs.
inline constexpr uint8_t kAssociate = 0x00;
inline constexpr uint8_t kConnect = 0x01;
inline constexpr uint8_t kDeviceType = 0x02;
inline constexpr uint8_t kFunctions = 0x03;
inline constexpr uint8_t kIs = 0x04;
inline constexpr uint8_t kReason = 0x05;
inline constexpr uint8_t kReject = 0x06;
inline constexpr uint8_t kRequest = 0x07;
inline constexpr uint8_t kSend = 0x08;

// Reasons a DEVICE-TYPE request is rejected.
inline constexpr uint8_t kReasonConnPartner = 0x00;
inline constexpr uint8_t kReasonDeviceInUse = 0x01;
inline constexpr uint8_t kReasonInvAssociate = 0x02;
inline constexpr uint8_t kReasonInvName = 0x03;
inline constexpr uint8_t kReasonInvDeviceType = 0x04;
inline constexpr uint8_t kReasonTypeNameError = 0x05;
inline constexpr uint8_t kReasonUnknownError = 0x06;
inline constexpr uint8_t kReasonUnsupportedReq = 0x07;

// Functions.
inline constexpr uint8_t kFunctionBindImage = 0x00;
inline constexpr uint8_t kFunctionResponses = 0x02;
inline constexpr uint8_t kFunctionSysReq = 0x04;

// Data header: DATA-TYPE, REQUEST-FLAG, RESPONSE-FLAG, SEQ-NUMBER (two bytes).
inline constexpr size_t kHeaderSize = 5;

inline constexpr uint8_t kType3270Data = 0x00;
inline constexpr uint8_t kTypeScsData = 0x01;
inline constexpr uint8_t kTypeResponse = 0x02;
inline constexpr uint8_t kTypeBindImage = 0x03;
inline constexpr uint8_t kTypeUnbind = 0x04;
inline constexpr uint8_t kTypeNvtData = 0x05;
inline constexpr uint8_t kTypeRequest = 0x06;
inline constexpr uint8_t kTypeSscpLuData = 0x07;

// RESPONSE-FLAG in host records: answer only on error, or in any case.
inline constexpr uint8_t kErrorResponse = 0x01;
inline constexpr uint8_t kAlwaysResponse = 0x02;
// RESPONSE-FLAG in RESPONSE records.
inline constexpr uint8_t kPositiveResponse = 0x00;
inline constexpr uint8_t kNegativeResponse = 0x01;

// The byte after a RESPONSE header.
inline constexpr uint8_t kDeviceEnd = 0x00;       // positive
inline constexpr uint8_t kCommandReject = 0x00;   // negative
inline constexpr uint8_t kOperationCheck = 0x02;  // negative

}  // namespace tn3270::tn3270e
