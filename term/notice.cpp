#include "term/notice.h"

#include <algorithm>

namespace term {

bool Notice::see(const std::string& text, Clock::time_point now) {
  if (text == text_) return false;
  text_ = text;
  since_ = now;
  return true;
}

bool Notice::fresh(Clock::time_point now) const {
  return !text_.empty() && now - since_ < kLasts;
}

int Notice::msLeft(Clock::time_point now) const {
  if (!fresh(now)) return -1;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(since_ + kLasts - now);
  return static_cast<int>(std::max<long long>(1, left.count()));
}

}  // namespace term
