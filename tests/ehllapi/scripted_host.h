// A host on a loopback port that serves one connection with a script (FakeHost's sends and
// reads), for hosts that behave as no real one should.
#pragma once

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/socket_io.h"
#include "tests/support/fake_host.h"

namespace ehllapi::testing_support {

using tn3270::test::FakeHost;

class ScriptedHost {
 public:
  explicit ScriptedHost(std::function<void(FakeHost&)> script) {
    platform::SocketResult listener = platform::listenTcp("127.0.0.1", 0);
    if (!listener.ok()) return;
    listener_ = listener.value;
    address = platform::localAddress(listener_);
    thread_ = std::thread([this, script] {
      // The listener does not block: wait for the client first (a generous limit only
      // guards against a hung test).
      pollfd ready{listener_, POLLIN, 0};
      if (::poll(&ready, 1, 60000) <= 0) return;
      int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      FakeHost host(fd);
      script(host);
    });
  }
  ~ScriptedHost() { finish(); }

  // Waits for the script to end.
  void finish() {
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
  }

  std::string address;

 private:
  int listener_ = -1;
  std::thread thread_;
};

// Classic TN3270 agreed: terminal type, EOR and BINARY both ways.
inline void negotiateClassic(FakeHost& host) {
  host.send("FF FD 18");
  host.readExactly(3);
  host.send("FF FA 18 01 FF F0");
  host.readUntil(tn3270::test::hex("FF F0"));
  host.send("FF FD 19 FF FB 19 FF FD 00 FF FB 00");
  host.readExactly(12);
}

// A host that writes one screen after another on a classic TN3270 session, as fast as the
// client takes them, while `on` is set (the first one always); it ends when the client has
// gone or `stop` is set.
struct Flood {
  std::atomic<bool> on{true};
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> screens{0};  // written so far
};
inline void floodScreens(FakeHost& host, Flood& flood) {
  negotiateClassic(host);
  // Erase/Write with the keyboard restored, from position 0, then 1900 letters and EOR.
  std::vector<uint8_t> screen = tn3270::test::hex("F5 C2 11 40 40");
  const std::size_t text = screen.size();
  screen.resize(text + 1900, 0xC1);
  screen.push_back(0xFF);
  screen.push_back(0xEF);
  while (!flood.stop) {
    if (!flood.on && flood.screens > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    screen[text] = std::uint8_t(0xC1 + flood.screens % 9);  // A to I: each screen differs
    if (!host.send(screen)) return;
    ++flood.screens;
  }
}

}  // namespace ehllapi::testing_support
