// Writes one outbound 3270 record: a command, its WCC, then orders and EBCDIC data.
//
//   ScreenBuilder b(ds::kEraseWrite, ds::kWccRestore | ds::kWccResetMdt, AddressMode::Coded12);
//   b.setBufferAddress(81);
//   b.startField(ds::kAttrProtected | ds::kAttrIntensified);
//   b.text(ebcdicBytes);
//   b.insertCursor();
//   send(b.bytes());
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "tn3270/buffer_address.h"

namespace demohost {

// One (type, value) pair of SFE, MF or SA.
using ExtendedAttribute = std::pair<uint8_t, uint8_t>;

class ScreenBuilder {
 public:
  // A write command (W, EW, EWA) with its WCC, written as given (decoders read it by mask).
  ScreenBuilder(uint8_t command, uint8_t wcc, tn3270::AddressMode mode);

  void setBufferAddress(uint16_t address);
  // SF with the basic attribute (bits as ds::kAttr*; the graphic bits are added here).
  void startField(uint8_t attribute);
  // SFE: the basic attribute first, then the extended pairs.
  void startFieldExtended(uint8_t attribute, std::span<const ExtendedAttribute> extended);
  void setAttribute(uint8_t type, uint8_t value);
  void modifyField(std::span<const ExtendedAttribute> pairs);
  void insertCursor();
  void repeatToAddress(uint16_t stop, uint8_t ebcdic);
  void eraseUnprotectedToAddress(uint16_t stop);
  // Data bytes, already in EBCDIC; order codes and other controls below 40 become blanks so
  // that text can never inject an order.
  void text(std::span<const uint8_t> ebcdic);
  // The same on a double-byte page, where SO and SI stay as they are.
  void mixedText(std::span<const uint8_t> ebcdic);

  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  void address(uint16_t value);

  tn3270::AddressMode mode_;
  std::vector<uint8_t> bytes_;
};

// The attribute byte as it goes on the wire: the six attribute bits in graphic form.
uint8_t graphicAttribute(uint8_t attribute);

// The two records that need no builder.
std::vector<uint8_t> readPartitionQuery();
std::vector<uint8_t> readBufferCommand();

}  // namespace demohost
