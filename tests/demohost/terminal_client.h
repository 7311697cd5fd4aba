// A blocking test client for the demo host over a real socket: it sends bytes and waits for
// the host's records, with a generous timeout that only guards against a hang.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/poll_wait.h"
#include "platform/socket_io.h"
#include "tn3270/telnet_parser.h"

namespace demohost::test {

class TerminalClient {
 public:
  static constexpr int kPatienceMs = 20000;

  explicit TerminalClient(int fd) : fd_(fd) {}
  ~TerminalClient() { platform::closeFd(fd_); }
  TerminalClient(const TerminalClient&) = delete;
  TerminalClient& operator=(const TerminalClient&) = delete;

  bool send(const std::vector<uint8_t>& bytes) { return !platform::writeAll(fd_, bytes).failed(); }

  // The next record from the host, or nullopt when the connection ends or nothing comes.
  std::optional<std::vector<uint8_t>> record() {
    for (;;) {
      for (auto it = events_.begin(); it != events_.end(); ++it) {
        if (it->kind != tn3270::telnet::Event::Kind::Record) continue;
        std::vector<uint8_t> data = std::move(it->data);
        events_.erase(events_.begin(), it + 1);
        return data;
      }
      if (!readMore()) return std::nullopt;
    }
  }

  // True when the host closes the connection (end of input) before the patience runs out.
  bool closedByHost() {
    while (readMore()) {
    }
    return closed_;
  }

 private:
  bool readMore() {
    if (closed_) return false;
    platform::PollEntry e{fd_, true, false};
    int64_t until = platform::monotonicMs() + kPatienceMs;
    while (platform::monotonicMs() < until) {
      platform::pollWait(std::span(&e, 1), 1000);
      if (!e.readable && !e.hangup) continue;
      uint8_t buffer[4096];
      platform::IoResult r = platform::readSome(fd_, buffer);
      if (r.status == platform::IoStatus::WouldBlock) continue;
      if (r.status != platform::IoStatus::Done) {
        closed_ = true;
        return false;
      }
      parser_.feed(std::span<const uint8_t>(buffer, r.count), events_);
      return true;
    }
    return false;
  }

  int fd_;
  bool closed_ = false;
  tn3270::telnet::Parser parser_;
  std::vector<tn3270::telnet::Event> events_;
};

}  // namespace demohost::test
