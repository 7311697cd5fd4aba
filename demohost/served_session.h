// What the server loop asks of a session it serves: the demo application's DemoSession, or
// a recording's ReplaySession. Each does no I/O; the loop feeds it the bytes it reads and
// the time, and writes out what it produces.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace demohost {

class ServedSession {
 public:
  virtual ~ServedSession() = default;

  virtual void receive(std::span<const uint8_t> bytes, int64_t now) = 0;
  virtual void tick(int64_t now) = 0;
  // The next time tick() has something to do, or -1.
  virtual int64_t deadline() const = 0;
  // Bytes to send; the caller removes what it has written.
  virtual std::vector<uint8_t>& output() = 0;
  // The session is over; close once output() is written.
  virtual bool finished() const = 0;
  // Telnet negotiation is over (or the session ended before it was).
  virtual bool negotiated() const = 0;
  // The client took START_TLS: once output() is written the connection must turn TLS, and
  // then tlsStarted() begins the negotiation inside it.
  virtual bool tlsDue() const { return false; }
  virtual void tlsStarted() {}
};

}  // namespace demohost
