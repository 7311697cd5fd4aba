#include "tn3270/proxy.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace tn3270 {
namespace {

constexpr std::size_t kMaxHttpAnswer = 16384;
constexpr std::string_view kHeadersEnd = "\r\n\r\n";

constexpr ProxyScheme kSchemes[] = {
    {"http", ProxyKind::Http, 3128},
    {"socks4a", ProxyKind::Socks4a, 1080},
    {"socks5", ProxyKind::Socks5, 1080},
};

std::string_view schemeName(ProxyKind kind) {
  for (const ProxyScheme& s : kSchemes)
    if (s.kind == kind) return s.name;
  return "";
}

// %XX escapes, so that a user name or password may hold ':' or '@'.
std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    unsigned value = 0;
    if (i + 2 >= text.size()) return std::nullopt;
    auto [end, error] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
    if (error != std::errc() || end != text.data() + i + 3) return std::nullopt;
    out += char(value);
    i += 2;
  }
  return out;
}

std::string base64(std::string_view in) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < in.size(); i += 3) {
    uint32_t n = uint32_t(uint8_t(in[i])) << 16;
    if (i + 1 < in.size()) n |= uint32_t(uint8_t(in[i + 1])) << 8;
    if (i + 2 < in.size()) n |= uint8_t(in[i + 2]);
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < in.size() ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

bool isIpv6Literal(const std::string& host, std::array<uint8_t, 16>* bytes) {
  return ::inet_pton(AF_INET6, host.c_str(), bytes->data()) == 1;
}
bool isIpv4Literal(const std::string& host, std::array<uint8_t, 4>* bytes) {
  return ::inet_pton(AF_INET, host.c_str(), bytes->data()) == 1;
}

void append(std::vector<uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// SOCKS5 reply codes (RFC 1928, section 6).
std::string socks5Reason(uint8_t code) {
  static constexpr std::string_view kReasons[] = {
      "succeeded",           "general failure",       "not allowed by its rules",
      "network unreachable", "host unreachable",      "connection refused by the host",
      "TTL expired",         "command not supported", "address type not supported"};
  if (code < std::size(kReasons)) return std::string(kReasons[code]);
  return "reply code " + std::to_string(code);
}

std::string socks4Reason(uint8_t code) {
  switch (code) {
    case 0x5B:
      return "request rejected or failed";
    case 0x5C:
      return "its identd could not be reached";
    case 0x5D:
      return "its identd did not confirm the user";
    default:
      return "reply code " + std::to_string(code);
  }
}

}  // namespace

std::optional<ProxySettings> parseProxy(std::string_view url, std::string* error) {
  ProxySettings proxy;
  std::size_t colon = url.find("://");
  const ProxyScheme* scheme = nullptr;
  if (colon != std::string_view::npos) {
    for (const ProxyScheme& s : kSchemes)
      if (url.substr(0, colon) == s.name) scheme = &s;
  }
  if (scheme == nullptr) {
    *error = "proxy is not http://, socks4a:// or socks5://HOST:PORT";
    return std::nullopt;
  }
  proxy.kind = scheme->kind;
  std::string_view rest = url.substr(colon + 3);
  std::size_t at = rest.rfind('@');
  if (at != std::string_view::npos) {
    std::string_view credentials = rest.substr(0, at);
    rest = rest.substr(at + 1);
    std::size_t split = credentials.find(':');
    auto user = percentDecode(credentials.substr(0, split));
    auto password = split == std::string_view::npos ? std::optional<std::string>("")
                                                    : percentDecode(credentials.substr(split + 1));
    if (!user || !password || user->empty()) {
      *error = "proxy credentials are not USER:PASSWORD@ (with %XX escapes)";
      return std::nullopt;
    }
    if (proxy.kind == ProxyKind::Socks4a && split != std::string_view::npos) {
      *error = "a SOCKS4a proxy takes a user name but no password";
      return std::nullopt;
    }
    if (proxy.kind == ProxyKind::Socks5 && (user->size() > 255 || password->size() > 255)) {
      *error = "SOCKS5 user names and passwords are at most 255 bytes";
      return std::nullopt;
    }
    proxy.user = *user;
    proxy.password = *password;
  }
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  std::string_view port;
  bool hasPort = false;
  if (!rest.empty() && rest.front() == '[') {
    std::size_t close = rest.find(']');
    if (close == std::string_view::npos) {
      *error = "unclosed [ in the proxy's address";
      return std::nullopt;
    }
    proxy.host = std::string(rest.substr(1, close - 1));
    rest = rest.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') {
      *error = "the proxy's address is not HOST:PORT";
      return std::nullopt;
    }
    hasPort = !rest.empty();
    if (hasPort) port = rest.substr(1);
  } else {
    std::size_t split = rest.rfind(':');
    proxy.host = std::string(rest.substr(0, split));
    hasPort = split != std::string_view::npos;
    if (hasPort) port = rest.substr(split + 1);
  }
  if (proxy.host.empty() || proxy.host.find_first_of("/@ ") != std::string::npos) {
    *error = "no valid proxy host name";
    return std::nullopt;
  }
  proxy.port = scheme->defaultPort;
  if (hasPort) {
    unsigned value = 0;
    auto [end, failed] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (port.empty() || failed != std::errc() || end != port.data() + port.size() || value == 0 ||
        value > 65535) {
      *error = "invalid proxy port \"" + std::string(port) + "\"";
      return std::nullopt;
    }
    proxy.port = uint16_t(value);
  }
  return proxy;
}

std::span<const ProxyScheme> proxySchemes() {
  return kSchemes;
}

std::string describeProxy(const ProxySettings& proxy) {
  std::string text = std::string(schemeName(proxy.kind)) + "://";
  if (!proxy.user.empty()) text += proxy.user + "@";
  bool v6 = proxy.host.find(':') != std::string::npos;
  text += v6 ? "[" + proxy.host + "]" : proxy.host;
  return text + ":" + std::to_string(proxy.port);
}

ProxyHandshake::ProxyHandshake(const ProxySettings& proxy, std::string_view host, uint16_t port)
    : proxy_(proxy), host_(host), port_(port) {
  std::array<uint8_t, 4> v4{};
  std::array<uint8_t, 16> v6{};
  switch (proxy_.kind) {
    case ProxyKind::Http: {
      std::string authority = (host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_) +
                              ":" + std::to_string(port_);
      std::string request = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
      if (!proxy_.user.empty())
        request +=
            "Proxy-Authorization: Basic " + base64(proxy_.user + ":" + proxy_.password) + "\r\n";
      append(output_, request + "\r\n");
      step_ = Step::HttpHeaders;
      break;
    }
    case ProxyKind::Socks4a:
      step_ = Step::Socks4Reply;
      needed_ = 8;
      if (isIpv6Literal(host_, &v6)) {
        fail("a SOCKS4a proxy cannot reach an IPv6 address");
        break;
      }
      output_ = {0x04, 0x01, uint8_t(port_ >> 8), uint8_t(port_)};
      if (isIpv4Literal(host_, &v4)) {
        output_.insert(output_.end(), v4.begin(), v4.end());
        append(output_, proxy_.user);
        output_.push_back(0);
      } else {
        output_.insert(output_.end(), {0, 0, 0, 1});  // 0.0.0.x: the name follows
        append(output_, proxy_.user);
        output_.push_back(0);
        append(output_, host_);
        output_.push_back(0);
      }
      break;
    case ProxyKind::Socks5:
      step_ = Step::Socks5Method;
      needed_ = 2;
      if (host_.size() > 255) {
        fail("a host name longer than 255 bytes cannot go through SOCKS5");
        break;
      }
      output_ = proxy_.user.empty() ? std::vector<uint8_t>{0x05, 0x01, 0x00}
                                    : std::vector<uint8_t>{0x05, 0x02, 0x00, 0x02};
      break;
  }
}

std::vector<uint8_t> ProxyHandshake::takeOutput() {
  std::vector<uint8_t> out;
  out.swap(output_);
  return out;
}

std::size_t ProxyHandshake::bytesWanted() const {
  if (state_ != State::Running) return 0;
  if (step_ != Step::HttpHeaders) return needed_;
  // The headers end at the first CR LF CR LF: with k of its bytes already at the end of the
  // answer, 4 - k more can never read past it.
  for (std::size_t k = 3; k > 0; --k) {
    if (input_.size() >= k && std::equal(input_.end() - long(k), input_.end(), kHeadersEnd.begin()))
      return kHeadersEnd.size() - k;
  }
  return kHeadersEnd.size();
}

ProxyHandshake::State ProxyHandshake::feed(std::span<const uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size() && state_ == State::Running;) {
    std::size_t take = std::min(bytes.size() - i, bytesWanted());
    input_.insert(input_.end(), bytes.begin() + long(i), bytes.begin() + long(i + take));
    i += take;
    if (step_ == Step::HttpHeaders) {
      if (input_.size() >= 4 && std::equal(input_.end() - 4, input_.end(), kHeadersEnd.begin()))
        onHttpHeaders();
      else if (input_.size() > kMaxHttpAnswer)
        fail("answered with more than 16 KiB of headers");
      continue;
    }
    needed_ -= take;
    if (needed_ > 0) continue;
    switch (step_) {
      case Step::Socks4Reply:
        onSocks4Reply();
        break;
      case Step::Socks5Method:
        onSocks5Method();
        break;
      case Step::Socks5Auth:
        onSocks5Auth();
        break;
      case Step::Socks5Reply:
        onSocks5Reply();
        break;
      case Step::HttpHeaders:
        break;
    }
  }
  return state_;
}

void ProxyHandshake::fail(std::string why) {
  state_ = State::Failed;
  failure_ = std::move(why);
}

void ProxyHandshake::onHttpHeaders() {
  std::string_view answer(reinterpret_cast<const char*>(input_.data()), input_.size());
  std::string_view status = answer.substr(0, answer.find("\r\n"));
  // "HTTP/1.1 200 Connection established"
  std::size_t space = status.find(' ');
  if (status.substr(0, 5) != "HTTP/" || space == std::string_view::npos ||
      status.size() < space + 4) {
    fail("answered something that is not HTTP");
    return;
  }
  std::string_view code = status.substr(space + 1, 3);
  if (code[0] == '2' &&
      std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    state_ = State::Done;
    return;
  }
  std::string reason(status.substr(space + 1));
  std::replace_if(
      reason.begin(), reason.end(), [](char c) { return c < ' ' || c > '~'; }, '?');
  fail("refused: " + reason);
}

void ProxyHandshake::onSocks4Reply() {
  if (input_[0] != 0x00 && input_[0] != 0x04) {
    fail("answered something that is not SOCKS4");
  } else if (input_[1] != 0x5A) {
    fail("refused: " + socks4Reason(input_[1]));
  } else {
    state_ = State::Done;
  }
}

void ProxyHandshake::onSocks5Method() {
  uint8_t version = input_[0];
  uint8_t method = input_[1];
  input_.clear();
  if (version != 0x05) {
    fail("answered something that is not SOCKS5");
  } else if (method == 0x00) {
    sendSocks5Request();
  } else if (method == 0x02 && !proxy_.user.empty()) {
    output_ = {0x01, uint8_t(proxy_.user.size())};
    append(output_, proxy_.user);
    output_.push_back(uint8_t(proxy_.password.size()));
    append(output_, proxy_.password);
    step_ = Step::Socks5Auth;
    needed_ = 2;
  } else if (method == 0xFF || method == 0x02) {
    fail(proxy_.user.empty() ? "refused: it asks for a user name and password"
                             : "refused: it accepts none of the ways to log on offered");
  } else {
    fail("answered something that is not SOCKS5");
  }
}

// The user name and password answer has a version of its own (RFC 1929): 1.
void ProxyHandshake::onSocks5Auth() {
  uint8_t version = input_[0];
  bool accepted = input_[1] == 0x00;
  input_.clear();
  if (version != 0x01) {
    fail("answered the user name and password with something that is not SOCKS5");
    return;
  }
  if (!accepted) {
    fail("refused the user name and password");
    return;
  }
  sendSocks5Request();
}

void ProxyHandshake::sendSocks5Request() {
  std::array<uint8_t, 4> v4{};
  std::array<uint8_t, 16> v6{};
  output_ = {0x05, 0x01, 0x00};
  if (isIpv4Literal(host_, &v4)) {
    output_.push_back(0x01);
    output_.insert(output_.end(), v4.begin(), v4.end());
  } else if (isIpv6Literal(host_, &v6)) {
    output_.push_back(0x04);
    output_.insert(output_.end(), v6.begin(), v6.end());
  } else {
    output_.push_back(0x03);
    output_.push_back(uint8_t(host_.size()));
    append(output_, host_);
  }
  output_.push_back(uint8_t(port_ >> 8));
  output_.push_back(uint8_t(port_));
  step_ = Step::Socks5Reply;
  needed_ = 5;  // version, reply, reserved, address type and the address's first byte
}

void ProxyHandshake::onSocks5Reply() {
  if (input_[0] != 0x05) {
    fail("answered something that is not SOCKS5");
    return;
  }
  if (input_[1] != 0x00) {
    fail("refused: " + socks5Reason(input_[1]));
    return;
  }
  if (input_.size() > 5) {  // the bound address has been read too
    state_ = State::Done;
    return;
  }
  switch (input_[3]) {
    case 0x01:
      needed_ = 3 + 2;
      break;
    case 0x03:
      needed_ = std::size_t(input_[4]) + 2;
      break;
    case 0x04:
      needed_ = 15 + 2;
      break;
    default:
      fail("answered something that is not SOCKS5");
  }
}

}  // namespace tn3270
