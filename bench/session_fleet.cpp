#include "bench/session_fleet.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <utility>

#include "platform/poll_wait.h"
#include "platform/socket_io.h"
#include "tests/demohost/client_script.h"

namespace bench {
namespace {

// The host takes 8 negotiating connections from one address; 64 addresses keep 512 going.
constexpr std::size_t kAddresses = 64;
constexpr int kNegotiatingPerAddress = 8;
// Nothing from the host for this long ends an open or a round of key presses.
constexpr std::int64_t kPatienceMs = 60000;

const std::vector<std::uint8_t>& negotiation() {
  static const std::vector<std::uint8_t> bytes = demohost::test::classicNegotiation("IBM-3278-2");
  return bytes;
}

const std::vector<std::uint8_t>& logon() {
  static const std::vector<std::uint8_t> bytes = demohost::test::wire(demohost::test::readModified(
      0x7D, 0, {{demohost::test::logonUser(), "DEMO"}, {demohost::test::logonPassword(), "DEMO"}}));
  return bytes;
}

const std::vector<std::uint8_t>& enter() {
  static const std::vector<std::uint8_t> bytes =
      demohost::test::wire(demohost::test::readModified(0x7D, 0, {}));
  return bytes;
}

bool sendAll(int fd, const std::vector<std::uint8_t>& bytes) {
  return !platform::writeAll(fd, bytes).failed();
}

}  // namespace

SessionFleet::SessionFleet(std::uint16_t port)
    : port_(port), epoll_(::epoll_create1(EPOLL_CLOEXEC)), negotiating_(kAddresses, 0) {}

SessionFleet::~SessionFleet() {
  close();
  if (epoll_ >= 0) ::close(epoll_);
}

bool SessionFleet::fail(const std::string& why) {
  error_ = why;
  return false;
}

void SessionFleet::close() {
  for (Member& m : members_) platform::closeFd(m.fd);
  members_.clear();
}

bool SessionFleet::connectOne(std::size_t address) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail("socket: " + std::string(std::strerror(errno)));
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = htonl(0x7F010000u + std::uint32_t(address) + 1);  // 127.1.0.N
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port_);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 ||
      !sendAll(fd, negotiation())) {
    std::string why = std::strerror(errno);
    ::close(fd);
    return fail("connect: " + why);
  }
  platform::setNonBlocking(fd);
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.u64 = members_.size();
  ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
  Member& m = members_.emplace_back();
  m.fd = fd;
  m.address = address;
  ++negotiating_[address];
  return true;
}

int SessionFleet::readRecords(Member& m) {
  std::uint8_t buffer[8192];
  for (;;) {
    platform::IoResult r = platform::readSome(m.fd, buffer);
    if (r.status == platform::IoStatus::WouldBlock) break;
    if (r.status != platform::IoStatus::Done) return -1;
    m.parser.feed(std::span<const std::uint8_t>(buffer, r.count), m.events);
    if (r.count < sizeof buffer) break;
  }
  int records = 0;
  for (const tn3270::telnet::Event& e : m.events)
    if (e.kind == tn3270::telnet::Event::Kind::Record) ++records;
  m.events.clear();
  return records;
}

bool SessionFleet::open(std::size_t count) {
  if (epoll_ < 0) return fail("epoll_create1 failed");
  const std::size_t target = members_.size() + count;
  std::size_t ready = members_.size();  // those of earlier opens stand at READY
  std::size_t nextAddress = 0;
  epoll_event events[256];
  std::int64_t lastMove = platform::monotonicMs();
  while (ready < target) {
    // Starts connections while an address has room for one more negotiating.
    for (std::size_t tried = 0; members_.size() < target && tried < kAddresses; ++tried) {
      std::size_t a = nextAddress;
      nextAddress = (nextAddress + 1) % kAddresses;
      if (negotiating_[a] >= kNegotiatingPerAddress) continue;
      if (!connectOne(a)) return false;
    }
    int n = ::epoll_wait(epoll_, events, 256, 1000);
    if (n > 0) lastMove = platform::monotonicMs();
    if (platform::monotonicMs() - lastMove > kPatienceMs)
      return fail("no answer from the host with " + std::to_string(ready) + " sessions ready");
    for (int i = 0; i < n; ++i) {
      Member& m = members_[events[i].data.u64];
      int records = readRecords(m);
      if (records < 0)
        return fail("the host ended a session with " + std::to_string(ready) + " ready");
      for (; records > 0; --records) {
        if (m.state == State::Negotiating) {
          --negotiating_[m.address];
          m.state = State::LoggingOn;
          if (!sendAll(m.fd, logon())) return fail("cannot send the logon");
        } else if (m.state == State::LoggingOn) {
          m.state = State::Ready;
          ++ready;
        }
      }
    }
  }
  return true;
}

bool SessionFleet::pressEnter(int periodMs, const std::atomic<bool>& stop) {
  // Presses in the order they fall due; every session's next one is a period after its last.
  std::deque<std::pair<std::int64_t, std::size_t>> due;
  std::int64_t start = platform::monotonicMs();
  for (std::size_t i = 0; i < members_.size(); ++i)
    due.emplace_back(start + std::int64_t(i) * periodMs / std::int64_t(members_.size()), i);
  epoll_event events[256];
  while (!stop.load(std::memory_order_relaxed)) {
    std::int64_t now = platform::monotonicMs();
    while (!due.empty() && due.front().first <= now) {
      auto [when, i] = due.front();
      Member& m = members_[i];
      if (m.state != State::Ready) break;  // its answer has not come yet
      due.pop_front();
      if (!sendAll(m.fd, enter())) return fail("cannot press Enter");
      m.state = State::Pressed;
      due.emplace_back(when + periodMs, i);
    }
    int timeout = due.empty() ? 10 : int(std::max<std::int64_t>(0, due.front().first - now));
    int n = ::epoll_wait(epoll_, events, 256, std::min(timeout, 10));
    for (int i = 0; i < n; ++i) {
      Member& m = members_[events[i].data.u64];
      int records = readRecords(m);
      if (records < 0) return fail("the host ended a session while it pressed Enter");
      if (records > 0) m.state = State::Ready;
    }
  }
  // The last presses are answered before the sessions stand idle again.
  std::int64_t until = platform::monotonicMs() + kPatienceMs;
  for (Member& m : members_) {
    while (m.state == State::Pressed && platform::monotonicMs() < until) {
      int n = ::epoll_wait(epoll_, events, 256, 100);
      for (int i = 0; i < n; ++i) {
        Member& r = members_[events[i].data.u64];
        if (readRecords(r) > 0) r.state = State::Ready;
      }
    }
  }
  return true;
}

}  // namespace bench
