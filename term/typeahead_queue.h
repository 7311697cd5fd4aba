// The keys typed ahead while the host has the keyboard (X clock, X SYSTEM), in the order they
// were typed, up to a bound: a key past it is refused, and the terminal drops it with the bell.
//
//   TypeaheadQueue queue;
//   queue.push(TypedKey::character(0xC1));
//   queue.push(TypedKey::host(tn3270::Key::Enter));
//   while (!queue.empty()) { send(queue.front()); queue.pop(); }
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "tn3270/keys.h"

namespace term {

// One key for the session: a character of the local code page, or a 3270 key.
struct TypedKey {
  bool isCharacter = false;
  uint8_t character = 0;
  tn3270::Key key = tn3270::Key::Enter;

  // A double-byte character as the two bytes of its page's PC encoding (character, trail).
  bool doubleByte = false;
  uint8_t trail = 0;

  static TypedKey host(tn3270::Key k) { return TypedKey{false, 0, k}; }
  static TypedKey of(uint8_t c) { return TypedKey{true, c, tn3270::Key::Enter}; }
  static TypedKey pair(uint8_t lead, uint8_t trail) {
    return TypedKey{true, lead, tn3270::Key::Enter, true, trail};
  }
  bool operator==(const TypedKey&) const = default;
};

class TypeaheadQueue {
 public:
  // Enough for a whole 27x132 screen pasted, with a key for every line end.
  static constexpr size_t kCapacity = 4096;

  // False, with the queue as it was, when it holds kCapacity keys already.
  bool push(const TypedKey& key);
  bool empty() const { return keys_.empty(); }
  size_t size() const { return keys_.size(); }
  const TypedKey& front() const { return keys_.front(); }
  void pop() { keys_.pop_front(); }
  void clear() { keys_.clear(); }

 private:
  std::deque<TypedKey> keys_;
};

}  // namespace term
