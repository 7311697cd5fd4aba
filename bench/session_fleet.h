// Many TN3270 sessions from one small client over loopback, for the host-capacity bench: it
// logs them all on to the READY prompt, keeps them idle, or has each press Enter at a steady
// pace. One thread, one epoll set; the sessions come from many loopback addresses (any of
// 127.0.0.0/8), at most a few negotiating from one address at a time as the host allows.
//
//   bench::SessionFleet fleet(port);
//   if (!fleet.open(1000)) die(fleet.error());
//   fleet.pressEnter(100, stop);   // each presses Enter every 100 ms until stop is set
//   fleet.close();
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tn3270/telnet_parser.h"

namespace bench {

class SessionFleet {
 public:
  explicit SessionFleet(std::uint16_t port);
  ~SessionFleet();
  SessionFleet(const SessionFleet&) = delete;
  SessionFleet& operator=(const SessionFleet&) = delete;

  // Opens sessions until `count` more are at the READY prompt; false (see error()) when the
  // host refuses or ends one, or nothing moves for a long while.
  bool open(std::size_t count);
  // Every session presses Enter once each `periodMs` (spread evenly), waiting for the answer
  // to its last press first, until `stop` is set.
  bool pressEnter(int periodMs, const std::atomic<bool>& stop);
  // Closes every session.
  void close();

  std::size_t size() const { return members_.size(); }
  const std::string& error() const { return error_; }

 private:
  enum class State { Negotiating, LoggingOn, Ready, Pressed };
  struct Member {
    int fd = -1;
    std::size_t address = 0;
    State state = State::Negotiating;
    tn3270::telnet::Parser parser;
    std::vector<tn3270::telnet::Event> events;
  };

  bool connectOne(std::size_t address);
  // Reads what the member's socket holds; the records it completed, or -1 when it ended.
  int readRecords(Member& m);
  bool fail(const std::string& why);

  std::uint16_t port_;
  int epoll_ = -1;
  std::vector<Member> members_;
  std::vector<int> negotiating_;  // by address
  std::string error_;
};

}  // namespace bench
