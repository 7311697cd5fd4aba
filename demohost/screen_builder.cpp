#include "demohost/screen_builder.h"

#include "demohost/ds_codes.h"

namespace demohost {

// Bits above the low six are dropped: 0xE0 and 0x20 give the same byte.
uint8_t graphicAttribute(uint8_t attribute) {
  return tn3270::sixBitCode(attribute & 0x3F);
}

ScreenBuilder::ScreenBuilder(uint8_t command, uint8_t wcc, tn3270::AddressMode mode)
    : mode_(mode), bytes_{command, wcc} {}

void ScreenBuilder::address(uint16_t value) {
  auto coded = tn3270::encodeAddress(value, mode_);
  bytes_.insert(bytes_.end(), coded.begin(), coded.end());
}

void ScreenBuilder::setBufferAddress(uint16_t value) {
  bytes_.push_back(ds::kSetBufferAddress);
  address(value);
}

void ScreenBuilder::startField(uint8_t attribute) {
  bytes_.push_back(ds::kStartField);
  bytes_.push_back(graphicAttribute(attribute));
}

void ScreenBuilder::startFieldExtended(uint8_t attribute,
                                       std::span<const ExtendedAttribute> extended) {
  bytes_.push_back(ds::kStartFieldExtended);
  // The count includes the basic attribute, so two extended pairs give 3.
  bytes_.push_back(uint8_t(1 + extended.size()));
  bytes_.push_back(ds::kXaFieldAttribute);
  bytes_.push_back(graphicAttribute(attribute));
  for (const auto& [type, value] : extended) {
    bytes_.push_back(type);
    bytes_.push_back(value);
  }
}

void ScreenBuilder::setAttribute(uint8_t type, uint8_t value) {
  bytes_.insert(bytes_.end(), {ds::kSetAttribute, type, value});
}

void ScreenBuilder::modifyField(std::span<const ExtendedAttribute> pairs) {
  bytes_.push_back(ds::kModifyField);
  bytes_.push_back(uint8_t(pairs.size()));
  for (const auto& [type, value] : pairs) {
    bytes_.push_back(type);
    // A basic attribute needs its graphic form here too; other values go out unchanged.
    bytes_.push_back(type == ds::kXaFieldAttribute ? graphicAttribute(value) : value);
  }
}

void ScreenBuilder::insertCursor() {
  bytes_.push_back(ds::kInsertCursor);
}

void ScreenBuilder::repeatToAddress(uint16_t stop, uint8_t ebcdic) {
  bytes_.push_back(ds::kRepeatToAddress);
  address(stop);
  // Same rule as text(): a fill byte of 0x00 repeats as the blank 0x40.
  bytes_.push_back(ebcdic < 0x40 ? uint8_t(0x40) : ebcdic);
}

void ScreenBuilder::eraseUnprotectedToAddress(uint16_t stop) {
  bytes_.push_back(ds::kEraseUnprotectedToAddress);
  address(stop);
}

void ScreenBuilder::text(std::span<const uint8_t> ebcdic) {
  for (uint8_t c : ebcdic) bytes_.push_back(c < 0x40 ? uint8_t(0x40) : c);
}

void ScreenBuilder::mixedText(std::span<const uint8_t> ebcdic) {
  for (uint8_t c : ebcdic) {
    bool shift = c == ds::kShiftOut || c == ds::kShiftIn;
    bytes_.push_back(c < 0x40 && !shift ? uint8_t(0x40) : c);
  }
}

std::vector<uint8_t> readPartitionQuery() {
  // The length 0x0005 counts itself and the three bytes after it, but not the command in front.
  return {ds::kWriteStructuredField, 0x00, 0x05, ds::kSfReadPartition, 0xFF, ds::kRpQuery};
}

std::vector<uint8_t> readBufferCommand() {
  return {ds::kReadBuffer};
}

}  // namespace demohost
