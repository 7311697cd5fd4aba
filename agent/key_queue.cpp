#include "agent/key_queue.h"

namespace agent {

KeyQueue::KeyQueue(bool allKeys, std::uint16_t queueBytes)
    : allKeys_(allKeys), capacity_(queueBytes / kKeyQueueBytesPerKey) {}

bool KeyQueue::offerKey(tn3270::Key key) {
  if (!allKeys_ && !tn3270::aidOf(key)) return false;
  return push(InterceptedKey{KeyResult::Key, false, 0, key});
}

bool KeyQueue::offerCharacter(std::uint8_t character) {
  if (!allKeys_) return false;
  return push(InterceptedKey{KeyResult::Key, true, character, tn3270::Key::Enter});
}

bool KeyQueue::push(const InterceptedKey& key) {
  if (keys_.size() >= capacity_) {
    overflowed_ = true;
  } else {
    keys_.push_back(key);
  }
  return true;
}

InterceptedKey KeyQueue::take() {
  if (overflowed_) {
    overflowed_ = false;
    return InterceptedKey{KeyResult::Overflowed};
  }
  if (keys_.empty()) return InterceptedKey{KeyResult::Empty};
  InterceptedKey key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace agent
