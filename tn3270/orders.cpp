/*
 * Splits a byte span into orders and runs of text, one for each successful call of next(). A table
 * gives the order a byte can start, and the grammar's bit set decides whether it counts as one
 * here. take() confirms that operands are present before they are indexed; when they are not,
 * cutOff_ is set and next() returns false from then on.
 */
#include "tn3270/orders.h"

#include <array>

#include "tn3270/buffer_address.h"
#include "tn3270/datastream_codes.h"

namespace tn3270 {

using namespace ds;

namespace {

// The order each byte starts, when it starts one (Text: none).
constexpr std::array<OrderKind, 256> kOrderOfByte = [] {
  // Zeroed entries equal OrderKind::Text, so a byte not set below is text.
  std::array<OrderKind, 256> t{};
  t[kGraphicEscape] = OrderKind::GraphicEscape;
  t[kStartField] = OrderKind::StartField;
  t[kStartFieldExtended] = OrderKind::StartFieldExtended;
  t[kSetBufferAddress] = OrderKind::SetBufferAddress;
  t[kSetAttribute] = OrderKind::SetAttribute;
  t[kModifyField] = OrderKind::ModifyField;
  t[kInsertCursor] = OrderKind::InsertCursor;
  t[kProgramTab] = OrderKind::ProgramTab;
  t[kRepeatToAddress] = OrderKind::RepeatToAddress;
  t[kEraseUnprotectedToAddress] = OrderKind::EraseUnprotectedToAddress;
  return t;
}();

}  // namespace

const char* orderName(OrderKind kind) {
  switch (kind) {
    case OrderKind::Text:
      return "text";
    case OrderKind::GraphicEscape:
      return "GE";
    case OrderKind::StartField:
      return "SF";
    case OrderKind::StartFieldExtended:
      return "SFE";
    case OrderKind::SetBufferAddress:
      return "SBA";
    case OrderKind::SetAttribute:
      return "SA";
    case OrderKind::ModifyField:
      return "MF";
    case OrderKind::InsertCursor:
      return "IC";
    case OrderKind::ProgramTab:
      return "PT";
    case OrderKind::RepeatToAddress:
      return "RA";
    case OrderKind::EraseUnprotectedToAddress:
      return "EUA";
  }
  return "?";
}

// Keeps a view, as do the spans in the orders it returns, so the bytes must outlive both.
OrderReader::OrderReader(std::span<const uint8_t> bytes, OrderSet orders)
    : bytes_(bytes), orders_(orders) {}

// Counts from pos_, which must already stand on the first byte needed.
bool OrderReader::take(size_t n, OrderKind kind) {
  if (bytes_.size() - pos_ < n) {
    cutOff_ = kind;
    return false;
  }
  return true;
}

bool OrderReader::next(Order& o) {
  if (pos_ >= bytes_.size() || cutOff_) return false;
  auto isOrder = [this](uint8_t b) {
    OrderKind k = kOrderOfByte[b];
    return k != OrderKind::Text && (orders_ & orderBit(k));
  };
  o = Order{};
  if (!isOrder(bytes_[pos_])) {
    // The first byte is known to be text, so a run has at least one byte.
    size_t end = pos_ + 1;
    while (end < bytes_.size() && !isOrder(bytes_[end])) ++end;
    o.bytes = bytes_.subspan(pos_, end - pos_);
    pos_ = end;
    return true;
  }
  o.kind = kOrderOfByte[bytes_[pos_]];
  size_t at = pos_ + 1;  // past the order byte
  pos_ = at;
  auto address = [&] { return decodeAddress(bytes_[at], bytes_[at + 1]); };
  switch (o.kind) {
    case OrderKind::InsertCursor:
    case OrderKind::ProgramTab:
    case OrderKind::Text:
      return true;
    case OrderKind::GraphicEscape:
    case OrderKind::StartField:
      if (!take(1, o.kind)) return false;
      o.value = bytes_[at];
      pos_ = at + 1;
      return true;
    case OrderKind::SetAttribute:
      if (!take(2, o.kind)) return false;
      o.value = bytes_[at];
      o.setting = bytes_[at + 1];
      pos_ = at + 2;
      return true;
    case OrderKind::StartFieldExtended:
    case OrderKind::ModifyField: {
      if (!take(1, o.kind)) return false;
      // The count is in pairs: 2 needs four more bytes, and 0 is valid and gives an empty span.
      size_t pairs = bytes_[at];
      pos_ = at + 1;
      if (!take(pairs * 2, o.kind)) return false;
      o.bytes = bytes_.subspan(pos_, pairs * 2);
      pos_ += pairs * 2;
      return true;
    }
    case OrderKind::SetBufferAddress:
    case OrderKind::EraseUnprotectedToAddress:
      if (!take(2, o.kind)) return false;
      o.address = address();
      pos_ = at + 2;
      return true;
    case OrderKind::RepeatToAddress: {
      if (!take(3, o.kind)) return false;
      o.address = address();
      pos_ = at + 2;
      // A GE here prefixes the character. pos_ is still on the GE, so take(2) asks for it and the
      // character behind it.
      if (bytes_[pos_] == kGraphicEscape) {
        if (!take(2, o.kind)) return false;
        o.alternate = true;
        ++pos_;
      }
      o.value = bytes_[pos_++];
      return true;
    }
  }
  return false;
}

}  // namespace tn3270
