// The queue of a key intercept: the keys people type at a session's terminals while a program
// intercepts them, kept for its GET_KEY. With allKeys every key is the program's; otherwise
// only the AID keys are, and the rest reach the host as usual. A full queue loses the keys
// that do not fit and says so once, at the next take().
//
//   KeyQueue queue(false, 32);             // AID keys only, 32 bytes: 10 keys
//   queue.offer(Keystroke::of(Key::Tab));  // false: the host's
//   queue.offer(Keystroke::of(Key::PF3));  // true: queued
//   InterceptedKey k = queue.take();       // PF3
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "agent/protocol_names.h"
#include "sessions/protocol.h"

namespace agent {

class KeyQueue {
 public:
  KeyQueue(bool allKeys, std::uint16_t queueBytes);

  // Whether a key belongs to the program (queued, or lost to a full queue) rather than the host.
  bool offerKey(tn3270::Key key);
  bool offerCharacter(std::uint8_t character);
  // The oldest key, Empty, or Overflowed once after keys were lost (the keys queued before the
  // loss come next).
  InterceptedKey take();

  std::size_t capacity() const { return capacity_; }

 private:
  bool push(const InterceptedKey& key);

  bool allKeys_;
  std::size_t capacity_;
  std::deque<InterceptedKey> keys_;
  bool overflowed_ = false;
};

}  // namespace agent
