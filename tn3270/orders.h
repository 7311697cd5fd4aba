// The order grammar of the 3270 data stream: bytes in, orders out, with no I/O and no state
// beyond the position. A write, the trace of that write, SSCP-LU text and the demo host's
// reading of inbound records all walk their bytes with this one reader; each names the
// orders its grammar knows, and every other byte is text.
//
//   OrderReader in(ordersAndData, kWriteOrders);
//   Order o;
//   while (in.next(o)) apply(o);
//   if (in.cutOff()) reportTruncated(orderName(*in.cutOff()));
//
// Addresses are decoded but not checked: the buffer size is the caller's business.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tn3270 {

enum class OrderKind : uint8_t {
  Text,  // a run of bytes that are no order of the grammar
  GraphicEscape,
  StartField,
  StartFieldExtended,
  SetBufferAddress,
  SetAttribute,
  ModifyField,
  InsertCursor,
  ProgramTab,
  RepeatToAddress,
  EraseUnprotectedToAddress,
};

struct Order {
  OrderKind kind = OrderKind::Text;
  uint16_t address = 0;            // SBA, RA, EUA
  uint8_t value = 0;               // SF attribute; SA type; GE and RA character
  uint8_t setting = 0;             // SA value
  bool alternate = false;          // RA: the character is of the alternate set (GE)
  std::span<const uint8_t> bytes;  // Text: its bytes; SFE, MF: the type-value pairs
};

// The orders a grammar knows, one bit per order kind.
using OrderSet = uint16_t;
constexpr OrderSet orderBit(OrderKind k) {
  return static_cast<OrderSet>(1u << static_cast<unsigned>(k));
}
// Outbound writes: every order.
inline constexpr OrderSet kWriteOrders = 0x7FE;
// SSCP-LU text: only the cursor is set and moved.
inline constexpr OrderSet kSscpLuOrders =
    orderBit(OrderKind::SetBufferAddress) | orderBit(OrderKind::InsertCursor);
// Inbound Read Modified: fields are introduced by SBA.
inline constexpr OrderSet kReadModifiedOrders = orderBit(OrderKind::SetBufferAddress);
// Inbound Read Buffer: attributes as SF or SFE, character attributes as SA.
inline constexpr OrderSet kReadBufferOrders = orderBit(OrderKind::StartField) |
                                              orderBit(OrderKind::StartFieldExtended) |
                                              orderBit(OrderKind::SetAttribute);

// "SF", "SBA", ... ("text" for a run of text).
const char* orderName(OrderKind kind);

class OrderReader {
 public:
  explicit OrderReader(std::span<const uint8_t> bytes, OrderSet orders = kWriteOrders);

  // The next order; false at the end of the bytes, or when the order there is cut off by it.
  bool next(Order& order);
  // The order the bytes end inside, once next() has returned false.
  std::optional<OrderKind> cutOff() const { return cutOff_; }
  // The first byte not yet read.
  size_t offset() const { return pos_; }

 private:
  bool take(size_t n, OrderKind kind);

  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  OrderSet orders_;
  std::optional<OrderKind> cutOff_;
};

}  // namespace tn3270
