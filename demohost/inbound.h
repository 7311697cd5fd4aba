// Parses what a terminal sends the host: an AID record (Read Modified form) and the answer to
// a host Read Buffer. Input is one 3270 record without telnet framing or TN3270E header.
//
//   InboundParse<ReadModified> in = parseReadModified(record, 1920);
//   if (in.ok()) for (const auto& f : in.value.fields) ...
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace demohost {

template <typename T>
struct InboundParse {
  T value{};
  std::string error;  // empty when the record parsed
  bool ok() const { return error.empty(); }
};

// One modified field: the address of its first data position, and its characters without
// nulls (EBCDIC).
struct InboundField {
  uint16_t address = 0;
  std::vector<uint8_t> data;
};

struct ReadModified {
  uint8_t aid = 0;
  bool shortRead = false;  // PA keys and Clear: the AID alone
  uint16_t cursor = 0;
  std::vector<InboundField> fields;
  std::vector<uint8_t> unformatted;  // characters of a screen that has no fields
};

// cells = rows * columns of the screen the host wrote; an address beyond it is an error.
InboundParse<ReadModified> parseReadModified(std::span<const uint8_t> record, size_t cells);

// The answer to Read Buffer: every position of the buffer.
struct BufferImage {
  uint8_t aid = 0;
  uint16_t cursor = 0;
  std::vector<uint8_t> characters;                       // one per position, 0 at attributes
  std::vector<std::pair<uint16_t, uint8_t>> attributes;  // position, attribute bits (0x3F)
};

InboundParse<BufferImage> parseReadBuffer(std::span<const uint8_t> record, size_t cells);

}  // namespace demohost
