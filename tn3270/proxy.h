// Reaching a host through a proxy: HTTP CONNECT, SOCKS4a and SOCKS5, each with the host's
// name resolved by the proxy. ProxyHandshake is the client's side of the exchange as a pure
// state machine (bytes in, bytes out, no I/O), so that it is tested and fuzzed without a
// proxy; connection.cpp drives it on the socket.
//
//   std::string error;
//   auto proxy = parseProxy("socks5://me:secret@proxy.example:1080", &error);
//   ProxyHandshake h(*proxy, "mvs.example.com", 992);
//   send(h.takeOutput());
//   while (h.state() == ProxyHandshake::State::Running) {
//     read exactly h.bytesWanted() bytes or fewer;  h.feed(them);  send(h.takeOutput());
//   }
//   // Done: the socket now speaks to the host; nothing of the host's was read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tn3270 {

enum class ProxyKind { Http, Socks4a, Socks5 };

struct ProxySettings {
  ProxyKind kind = ProxyKind::Http;
  std::string host;
  uint16_t port = 0;
  std::string user;      // empty: no credentials
  std::string password;  // never shown: see describeProxy
};

// The kinds of proxy, by the names their URLs begin with, and the port each has by default.
struct ProxyScheme {
  std::string_view name;
  ProxyKind kind;
  uint16_t defaultPort;
};
std::span<const ProxyScheme> proxySchemes();

// "http://[user:pass@]host:port", "socks4a://[user@]host:port",
// "socks5://[user:pass@]host:port"; IPv6 literals in brackets. nullopt and the reason
// (which never repeats the password) for anything else.
std::optional<ProxySettings> parseProxy(std::string_view url, std::string* error);

// The proxy as messages and traces name it: "socks5://me@proxy.example:1080", never the
// password.
std::string describeProxy(const ProxySettings& proxy);

class ProxyHandshake {
 public:
  enum class State { Running, Done, Failed };

  ProxyHandshake(const ProxySettings& proxy, std::string_view host, uint16_t port);

  // Bytes to send to the proxy now (empty when there are none).
  std::vector<uint8_t> takeOutput();
  // The most bytes the proxy may be read for without reading past its answer into what the
  // host sends next (at least 1 while Running).
  std::size_t bytesWanted() const;
  // Takes bytes the proxy sent (at most bytesWanted()).
  State feed(std::span<const uint8_t> bytes);

  State state() const { return state_; }
  // Why the proxy refused or what was wrong with its answer, when Failed.
  const std::string& failure() const { return failure_; }

 private:
  enum class Step { HttpHeaders, Socks4Reply, Socks5Method, Socks5Auth, Socks5Reply };

  void fail(std::string why);
  void sendSocks5Request();
  void onHttpHeaders();
  void onSocks4Reply();
  void onSocks5Method();
  void onSocks5Auth();
  void onSocks5Reply();

  ProxySettings proxy_;
  std::string host_;
  uint16_t port_;
  Step step_;
  State state_ = State::Running;
  std::vector<uint8_t> output_;
  std::vector<uint8_t> input_;  // the answer gathered so far
  std::size_t needed_ = 0;      // bytes of the current answer still to come (SOCKS)
  std::string failure_;
};

}  // namespace tn3270
