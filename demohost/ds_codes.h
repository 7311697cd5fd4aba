// Byte values of the 3270 data stream as the host writes and reads them, named after the
// data stream reference (remote, SNA forms of the commands).
#pragma once

#include <cstdint>

namespace demohost::ds {

// Outbound commands.
inline constexpr uint8_t kWrite = 0xF1;
inline constexpr uint8_t kEraseWrite = 0xF5;
inline constexpr uint8_t kEraseWriteAlternate = 0x7E;
inline constexpr uint8_t kEraseAllUnprotected = 0x6F;
inline constexpr uint8_t kWriteStructuredField = 0xF3;
inline constexpr uint8_t kReadBuffer = 0xF2;
inline constexpr uint8_t kReadModified = 0xF6;

// Write control character bits.
inline constexpr uint8_t kWccReset = 0x40;
inline constexpr uint8_t kWccAlarm = 0x04;
inline constexpr uint8_t kWccRestore = 0x02;
inline constexpr uint8_t kWccResetMdt = 0x01;

// Orders.
inline constexpr uint8_t kStartField = 0x1D;
inline constexpr uint8_t kStartFieldExtended = 0x29;
inline constexpr uint8_t kSetBufferAddress = 0x11;
inline constexpr uint8_t kSetAttribute = 0x28;
inline constexpr uint8_t kModifyField = 0x2C;
inline constexpr uint8_t kInsertCursor = 0x13;
inline constexpr uint8_t kProgramTab = 0x05;
inline constexpr uint8_t kRepeatToAddress = 0x3C;
inline constexpr uint8_t kEraseUnprotectedToAddress = 0x12;
inline constexpr uint8_t kGraphicEscape = 0x08;

// Field attribute bits (before the graphic conversion bits are added).
inline constexpr uint8_t kAttrProtected = 0x20;
inline constexpr uint8_t kAttrNumeric = 0x10;
inline constexpr uint8_t kAttrIntensified = 0x08;
inline constexpr uint8_t kAttrNonDisplay = 0x0C;
inline constexpr uint8_t kAttrDisplayMask = 0x0C;
inline constexpr uint8_t kAttrMdt = 0x01;

// Extended attribute types (SFE, MF, SA).
inline constexpr uint8_t kXaBasic = 0xC0;
inline constexpr uint8_t kXaHighlighting = 0x41;
inline constexpr uint8_t kXaForeground = 0x42;
inline constexpr uint8_t kXaAllDefault = 0x00;  // SA type 00: reset character attributes

// Attention identifiers.
inline constexpr uint8_t kAidNone = 0x60;
inline constexpr uint8_t kAidStructuredField = 0x88;
inline constexpr uint8_t kAidEnter = 0x7D;
inline constexpr uint8_t kAidClear = 0x6D;
inline constexpr uint8_t kAidPa1 = 0x6C;
inline constexpr uint8_t kAidPa2 = 0x6E;
inline constexpr uint8_t kAidPa3 = 0x6B;
inline constexpr uint8_t kAidSysReq = 0xF0;
inline constexpr uint8_t kAidPf3 = 0xF3;
inline constexpr uint8_t kAidPf5 = 0xF5;

// Structured fields.
inline constexpr uint8_t kSfReadPartition = 0x01;
inline constexpr uint8_t kReadPartitionQuery = 0x02;
inline constexpr uint8_t kQueryReply = 0x81;

// Query reply codes the host reads.
inline constexpr uint8_t kQrUsableArea = 0x81;
inline constexpr uint8_t kQrColor = 0x86;
inline constexpr uint8_t kQrHighlighting = 0x87;
inline constexpr uint8_t kQrImplicitPartition = 0xA6;

}  // namespace demohost::ds
