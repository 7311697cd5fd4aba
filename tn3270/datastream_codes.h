// Byte codes of the 3270 data stream: commands, WCC bits, orders, field attribute bits,
// structured fields, extended attribute types, AIDs and query reply codes.
#pragma once

#include <cstdint>

namespace tn3270::ds {

// Commands, remote (SNA) and local (channel) codes.
inline constexpr uint8_t kWrite = 0xF1, kWriteLocal = 0x01;
inline constexpr uint8_t kEraseWrite = 0xF5, kEraseWriteLocal = 0x05;
inline constexpr uint8_t kEraseWriteAlternate = 0x7E, kEraseWriteAlternateLocal = 0x0D;
inline constexpr uint8_t kEraseAllUnprotected = 0x6F, kEraseAllUnprotectedLocal = 0x0F;
inline constexpr uint8_t kWriteStructuredField = 0xF3, kWriteStructuredFieldLocal = 0x11;
inline constexpr uint8_t kReadBuffer = 0xF2, kReadBufferLocal = 0x02;
inline constexpr uint8_t kReadModified = 0xF6, kReadModifiedLocal = 0x06;
inline constexpr uint8_t kReadModifiedAll = 0x6E, kReadModifiedAllLocal = 0x0E;
inline constexpr uint8_t kNoOpLocal = 0x03;

// Write control character.
inline constexpr uint8_t kWccReset = 0x40;
inline constexpr uint8_t kWccStartPrinter = 0x08;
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
inline constexpr uint8_t kNewLine =
    0x15;  // NL: no order of a write; SSCP-LU text goes to the next line

// Field attribute bits (the low six bits of the attribute byte; the top two are graphic
// conversion bits and carry no meaning).
inline constexpr uint8_t kAttrProtected = 0x20;
inline constexpr uint8_t kAttrNumeric = 0x10;
inline constexpr uint8_t kAttrDisplayMask = 0x0C;
inline constexpr uint8_t kAttrIntensified = 0x08;
inline constexpr uint8_t kAttrNonDisplay = 0x0C;
inline constexpr uint8_t kAttrModified = 0x01;

// Extended attribute types (SFE, MF, SA).
inline constexpr uint8_t kXaAll = 0x00;  // SA only: reset all character attributes
inline constexpr uint8_t kXaHighlight = 0x41;
inline constexpr uint8_t kXaForeground = 0x42;
inline constexpr uint8_t kXaCharset = 0x43;
inline constexpr uint8_t kXaBackground = 0x45;
inline constexpr uint8_t kXaTransparency = 0x46;
inline constexpr uint8_t kXaFieldAttribute = 0xC0;
inline constexpr uint8_t kXaValidation = 0xC1;
inline constexpr uint8_t kXaOutlining = 0xC2;
inline constexpr uint8_t kXaInputControl = 0xFE;  // 01: SO and SI may be created in the field
inline constexpr uint8_t kCharsetAlternate = 0xF1;
inline constexpr uint8_t kCharsetDoubleByte = 0xF8;  // the double-byte set of a DBCS page
inline constexpr uint8_t kShiftOut = 0x0E;           // SO: double-byte characters follow
inline constexpr uint8_t kShiftIn = 0x0F;            // SI: back to single-byte ones

// Structured field IDs (outbound) and Read Partition types.
inline constexpr uint8_t kSfReadPartition = 0x01;
inline constexpr uint8_t kSfEraseReset = 0x03;
inline constexpr uint8_t kSfSetReplyMode = 0x09;
inline constexpr uint8_t kSfOutbound3270 = 0x40;
inline constexpr uint8_t kRpQuery = 0x02;
inline constexpr uint8_t kRpQueryList = 0x03;

// Inbound.
inline constexpr uint8_t kSfQueryReply = 0x81;

// Query reply codes.
inline constexpr uint8_t kQrSummary = 0x80;
inline constexpr uint8_t kQrUsableArea = 0x81;
inline constexpr uint8_t kQrAlphanumericPartitions = 0x84;
inline constexpr uint8_t kQrCharacterSets = 0x85;
inline constexpr uint8_t kQrColor = 0x86;
inline constexpr uint8_t kQrHighlighting = 0x87;
inline constexpr uint8_t kQrReplyModes = 0x88;
inline constexpr uint8_t kQrDbcsAsia = 0x91;
inline constexpr uint8_t kQrDdm = 0x95;  // IND$FILE in DFT mode
inline constexpr uint8_t kQrImplicitPartition = 0xA6;
inline constexpr uint8_t kQrNull = 0xFF;

inline constexpr uint8_t kAidNone = 0x60;
inline constexpr uint8_t kAidStructuredField = 0x88;
inline constexpr uint8_t kAidReadPartition = 0x61;
inline constexpr uint8_t kAidEnter = 0x7D;
inline constexpr uint8_t kAidClear = 0x6D;
inline constexpr uint8_t kAidClearPartition = 0x6A;
inline constexpr uint8_t kAidPa1 = 0x6C, kAidPa2 = 0x6E, kAidPa3 = 0x6B;
inline constexpr uint8_t kAidSelectorPen = 0x7E;
inline constexpr uint8_t kAidSysReq = 0xF0;

// AIDs answered with the AID byte alone (no cursor, no fields) by Read Modified.
inline constexpr bool isShortReadAid(uint8_t aid) {
  return aid == kAidPa1 || aid == kAidPa2 || aid == kAidPa3 || aid == kAidClear ||
         aid == kAidClearPartition;
}

}  // namespace tn3270::ds
