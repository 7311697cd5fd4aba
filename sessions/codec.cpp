// The message codec: a message's type byte (its MessageType), then its fields in order,
// little-endian, texts with a u16 length.
#include <concepts>
#include <type_traits>
#include <utility>

#include "sessions/protocol.h"

namespace sessions::agent {
namespace {

// The enums of tn3270 that messages carry, and their last members.
constexpr tn3270::Key lastOf(tn3270::Key) {
  return tn3270::Key::ColorWhite;
}
constexpr tn3270::InputStatus lastOf(tn3270::InputStatus) {
  return tn3270::InputStatus::Unformatted;
}

// Writer and Reader have the same field functions, so that one description of a message's
// fields (fields() below) both writes and reads it. The Writer's never fail.
class Writer {
 public:
  bool u8(std::uint8_t v) {
    bytes_.push_back(v);
    return true;
  }
  bool u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v));
    return u8(static_cast<std::uint8_t>(v >> 8));
  }
  bool u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v));
    return u16(static_cast<std::uint16_t>(v >> 16));
  }
  bool i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
  bool flag(bool v) { return u8(v ? 1 : 0); }
  bool byte(char c) { return u8(static_cast<std::uint8_t>(c)); }
  bool letter(char c) { return byte(c); }
  template <typename Enum>
  bool choice(Enum e) {
    return u8(static_cast<std::uint8_t>(e));
  }
  bool text(const std::string& s) {
    const std::size_t n = s.size() < kMaxText ? s.size() : kMaxText;
    u16(static_cast<std::uint16_t>(n));
    bytes_.insert(bytes_.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    return true;
  }
  // What a reader checks of the values read; what is written is the caller's.
  bool check(bool, const char*) { return true; }

  std::size_t size() const { return bytes_.size(); }
  void cut(std::size_t size) { bytes_.resize(size); }
  void patch16(std::size_t at, std::uint16_t v) {
    bytes_[at] = static_cast<std::uint8_t>(v);
    bytes_[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool u8(std::uint8_t& v) {
    if (at_ >= bytes_.size()) return fail("truncated");
    v = bytes_[at_++];
    return true;
  }
  bool u16(std::uint16_t& v) {
    std::uint8_t lo = 0, hi = 0;
    if (!u8(lo) || !u8(hi)) return false;
    v = static_cast<std::uint16_t>(lo | (hi << 8));
    return true;
  }
  bool u32(std::uint32_t& v) {
    std::uint16_t lo = 0, hi = 0;
    if (!u16(lo) || !u16(hi)) return false;
    v = lo | (std::uint32_t(hi) << 16);
    return true;
  }
  bool i32(std::int32_t& v) {
    std::uint32_t u = 0;
    if (!u32(u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
  }
  bool flag(bool& v) {
    std::uint8_t b = 0;
    if (!u8(b)) return false;
    if (b > 1) return fail("a flag is not 0 or 1");
    v = b == 1;
    return true;
  }
  bool byte(char& c) {
    std::uint8_t b = 0;
    if (!u8(b)) return false;
    c = static_cast<char>(b);
    return true;
  }
  bool letter(char& c) {
    std::uint8_t b = 0;
    if (!u8(b)) return false;
    if (b < 'A' || b > 'Z') return fail("a session name is not a letter A to Z");
    c = static_cast<char>(b);
    return true;
  }
  template <typename Enum>
  bool choice(Enum& e) {
    std::uint8_t b = 0;
    if (!u8(b)) return false;
    if (b > static_cast<std::uint8_t>(lastOf(Enum{}))) return fail("a value is out of range");
    e = static_cast<Enum>(b);
    return true;
  }
  bool text(std::string& s) {
    std::uint16_t n = 0;
    if (!u16(n)) return false;
    if (n > kMaxText) return fail("a text is too long");
    if (bytes_.size() - at_ < n) return fail("truncated");
    s.assign(reinterpret_cast<const char*>(bytes_.data() + at_), n);
    at_ += n;
    return true;
  }
  bool check(bool ok, const char* why) { return ok || fail(why); }
  bool end() { return at_ == bytes_.size() || fail("bytes after the message"); }
  bool fail(const char* why) {
    if (error_.empty()) error_ = why;
    return false;
  }
  const std::string& error() const { return error_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  std::string error_;
};

constexpr std::size_t kMaxSessions = 26;
constexpr std::size_t kMaxClients = 256;

// The fields of each message in their wire order, for a Writer (M const) and a Reader alike.
template <typename M, typename T>
concept Of = std::same_as<std::remove_const_t<M>, T>;

template <typename V, typename M>
requires std::is_empty_v<std::remove_const_t<M>>
bool fields(V&, M&) {
  return true;
}
template <typename V, Of<Hello> M>
bool fields(V& v, M& m) {
  return v.u16(m.version) && v.choice(m.role) && v.text(m.program);
}
template <typename V, Of<Welcome> M>
bool fields(V& v, M& m) {
  return v.u16(m.version) && v.u32(m.agentPid);
}
template <typename V, Of<Attach> M>
bool fields(V& v, M& m) {
  return v.letter(m.session) && v.text(m.tableLine) && v.text(m.directory) && v.choice(m.sharing) &&
         v.text(m.key) && v.flag(m.readOnly) &&
         v.check(m.key.empty() || m.key.size() == kSharingKeyLength, "a key is not 8 bytes");
}
template <typename V, Of<Type> M>
bool fields(V& v, M& m) {
  return v.text(m.text);
}
template <typename V, Of<Press> M>
bool fields(V& v, M& m) {
  return v.choice(m.key);
}
template <typename V, Of<MoveCursor> M>
bool fields(V& v, M& m) {
  return v.u16(m.address);
}
template <typename V, Of<PutText> M>
bool fields(V& v, M& m) {
  return v.u16(m.address) && v.text(m.text) && v.flag(m.field);
}
template <typename V, Of<Claim> M>
bool fields(V& v, M& m) {
  return v.choice(m.kind) && v.flag(m.held);
}
template <typename V, Of<Close> M>
bool fields(V& v, M& m) {
  return v.letter(m.session);
}
template <typename V, Of<Answer> M>
bool fields(V& v, M& m) {
  return v.choice(m.status) && v.text(m.reason);
}
template <typename V, Of<Typed> M>
bool fields(V& v, M& m) {
  return v.choice(m.status) && v.flag(m.readOnly);
}
template <typename V, Of<ClientEntry> M>
bool fields(V& v, M& c) {
  return v.u32(c.pid) && v.text(c.program) && v.choice(c.role) && v.choice(c.sharing) &&
         v.flag(c.readOnly) && v.flag(c.reserve) && v.flag(c.intercept) && v.flag(c.takeOver) &&
         v.flag(c.waitsForHandBack) && v.flag(c.closeIntercept);
}
// A session of a listing up to its count of clients, which the listing writes.
template <typename V, Of<ListedSession> M>
bool fields(V& v, M& s) {
  return v.letter(s.session) && v.text(s.tableLine) && v.flag(s.connected) &&
         v.text(s.windowName) && v.text(s.switchName);
}
template <typename V, Of<Transfer> M>
bool fields(V& v, M& m) {
  return v.flag(m.upload) && v.flag(m.ascii) && v.flag(m.crlf) && v.text(m.command) &&
         v.byte(m.timeout) && v.flag(m.autoReset);
}
template <typename V, Of<TransferDone> M>
bool fields(V& v, M& m) {
  return v.choice(m.end) && v.flag(m.messageReceived) && v.text(m.message) &&
         v.i32(m.messageNumber) && v.flag(m.localReadFailed) && v.flag(m.localWriteFailed) &&
         v.flag(m.cancelled) && v.u16(m.localError);
}
template <typename V, Of<WindowName> M>
bool fields(V& v, M& m) {
  return v.choice(m.kind) && v.flag(m.reset) && v.text(m.name) &&
         v.check(m.name.size() <= kMaxWindowName, "a window name is too long") &&
         v.check(m.name.find('\0') == std::string::npos, "a window name holds a NUL") &&
         v.check(!m.reset || m.name.empty(), "a reset comes with a name");
}
template <typename V, Of<InterceptKeys> M>
bool fields(V& v, M& m) {
  return v.flag(m.allKeys) && v.u16(m.queueBytes);
}
template <typename V, Of<InterceptedKey> M>
bool fields(V& v, M& m) {
  return v.choice(m.result) && v.flag(m.isCharacter) && v.u8(m.character) && v.choice(m.key);
}
template <typename V, Of<PostIntercept> M>
bool fields(V& v, M& m) {
  return v.flag(m.accepted);
}
template <typename V, Of<WatchClose> M>
bool fields(V& v, M& m) {
  return v.flag(m.held);
}
template <typename V, Of<TakeOver> M>
bool fields(V& v, M& m) {
  return v.flag(m.held);
}

// A listing: a u16 count of sessions, each followed by a u16 count of its clients. One too
// long for one message keeps the sessions and clients that fit.
bool fields(Writer& w, const Listing& m) {
  const std::size_t countAt = w.size();
  w.u16(0);
  std::uint16_t sessions = 0;
  for (const ListedSession& s : m.sessions) {
    if (sessions == kMaxSessions) break;
    const std::size_t start = w.size();
    fields(w, s);
    const std::size_t clientsAt = w.size();
    w.u16(0);
    std::uint16_t clients = 0;
    for (const ClientEntry& c : s.clients) {
      if (clients == kMaxClients) break;
      const std::size_t before = w.size();
      fields(w, c);
      if (w.size() > kMaxMessage) {
        w.cut(before);
        break;
      }
      ++clients;
    }
    if (w.size() > kMaxMessage) {
      w.cut(start);
      break;
    }
    w.patch16(clientsAt, clients);
    ++sessions;
  }
  w.patch16(countAt, sessions);
  return true;
}
bool fields(Reader& r, Listing& m) {
  std::uint16_t sessions = 0;
  if (!r.u16(sessions)) return false;
  if (sessions > kMaxSessions) return r.fail("too many sessions");
  for (std::uint16_t i = 0; i < sessions; ++i) {
    ListedSession s;
    std::uint16_t clients = 0;
    if (!fields(r, s) || !r.u16(clients)) return false;
    if (clients > kMaxClients) return r.fail("too many clients");
    for (std::uint16_t c = 0; c < clients; ++c) {
      ClientEntry client;
      if (!fields(r, client)) return false;
      s.clients.push_back(std::move(client));
    }
    m.sessions.push_back(std::move(s));
  }
  return true;
}

template <std::size_t... I>
constexpr bool typesDistinct(std::index_sequence<I...>) {
  constexpr std::uint8_t types[] = {
      static_cast<std::uint8_t>(std::variant_alternative_t<I, Message>::kType)...};
  for (std::size_t a = 0; a < sizeof...(I); ++a) {
    if (types[a] == 0) return false;
    for (std::size_t b = a + 1; b < sizeof...(I); ++b) {
      if (types[a] == types[b]) return false;
    }
  }
  return true;
}
static_assert(typesDistinct(std::make_index_sequence<std::variant_size_v<Message>>{}),
              "every message has a type of its own, and none is 0");

template <std::size_t I = 0>
bool decodeAs(std::uint8_t type, Reader& r, std::optional<Message>& out) {
  if constexpr (I < std::variant_size_v<Message>) {
    using M = std::variant_alternative_t<I, Message>;
    if (type != static_cast<std::uint8_t>(M::kType)) return decodeAs<I + 1>(type, r, out);
    M m;
    if (!fields(r, m) || !r.end()) return false;
    out = std::move(m);
    return true;
  } else {
    return r.fail("unknown message type");
  }
}

}  // namespace

std::vector<std::uint8_t> encode(const Message& message) {
  Writer w;
  std::visit(
      [&w](const auto& m) {
        w.u8(static_cast<std::uint8_t>(m.kType));
        fields(w, m);
      },
      message);
  return w.take();
}

std::optional<Message> decode(std::span<const std::uint8_t> bytes, std::string* error) {
  Reader r(bytes);
  std::uint8_t type = 0;
  std::optional<Message> out;
  if (bytes.size() > kMaxMessage) {
    r.fail("a message is too long");
  } else if (r.u8(type)) {
    decodeAs(type, r, out);
  }
  if (!out && error != nullptr) *error = r.error();
  return out;
}

const char* statusName(Status status) {
  switch (status) {
    case Status::Ok:
      return "ok";
    case Status::BadVersion:
      return "protocol version mismatch";
    case Status::BadRequest:
      return "bad request";
    case Status::Refused:
      return "refused by the sharing options";
    case Status::Mismatch:
      return "defined differently";
    case Status::Unavailable:
      return "cannot be opened";
    case Status::Busy:
      return "held by another client";
    case Status::NoSession:
      return "no such session";
    case Status::Reserved:
      return "a program holds RESERVE";
    case Status::TakenOver:
      return "taken over by a person";
  }
  return "?";
}

}  // namespace sessions::agent
