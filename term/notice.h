// How long the terminal's latest message is news: a few seconds from when it was given, or
// until the next key replaces or clears it. Times come in from the caller.
//
//   Notice n;
//   n.see("screen appended to talvor-screen.txt", now);   // true: new
//   n.fresh(now);                                        // true
//   n.fresh(now + std::chrono::seconds(6));              // false: it is old
#pragma once

#include <chrono>
#include <string>

namespace term {

class Notice {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kLasts{5000};

  // Takes the message as it is now; true when it is another than the one seen before, and
  // then it is news from now.
  bool see(const std::string& text, Clock::time_point now);
  // The message is there and still news.
  bool fresh(Clock::time_point now) const;
  // Milliseconds until it is old (at least 1), or -1 when it is not news.
  int msLeft(Clock::time_point now) const;

 private:
  std::string text_;
  Clock::time_point since_{};
};

}  // namespace term
