#include "term/typeahead_queue.h"

namespace term {

bool TypeaheadQueue::push(const TypedKey& key) {
  if (keys_.size() >= kCapacity) return false;
  keys_.push_back(key);
  return true;
}

}  // namespace term
