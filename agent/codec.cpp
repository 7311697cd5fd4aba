// The message codec: fields written in order, little-endian, texts with a u16 length. The type
// byte is the message's place in agent::Message plus one, so that 0 is never a message.
#include <type_traits>

#include "agent/protocol.h"

namespace agent {
namespace {

// Collects one message in a growing byte vector. The wider integers are built out of u8(), so the
// byte order is the same on every machine. Nothing here holds a message to kMaxMessage; the put()
// for Listing does that itself with size(), cut() and patch16().
class Writer {
 public:
  void u8(std::uint8_t v) { bytes_.push_back(v); }
  void u16(std::uint16_t v) {
    // Low byte first: 0x1234 goes out as 34 12.
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
  }
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v));
    u16(static_cast<std::uint16_t>(v >> 16));
  }
  void flag(bool v) { u8(v ? 1 : 0); }
  void text(const std::string& s) {
    // A longer text is cut to kMaxText bytes, since Reader::text() refuses a whole message over
    // one text above that limit.
    const std::size_t n = s.size() < kMaxText ? s.size() : kMaxText;
    u16(static_cast<std::uint16_t>(n));
    bytes_.insert(bytes_.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
  }
  std::size_t size() const { return bytes_.size(); }
  void cut(std::size_t size) { bytes_.resize(size); }
  // Overwrites two bytes that are already written, so at must be a size() taken just before a
  // placeholder u16(0).
  void patch16(std::size_t at, std::uint16_t v) {
    bytes_[at] = static_cast<std::uint8_t>(v);
    bytes_[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Walks over bytes it doesn't own, which must outlive it. Every read returns false on failure, so
// the get() functions chain reads with && and stop at the first bad field. A failed read doesn't
// move back: a u16 with one byte left has already consumed that byte.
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
    // hi is widened before the shift; as a promoted int, 0xFFFF << 16 would not fit.
    v = lo | (std::uint32_t(hi) << 16);
    return true;
  }
  bool flag(bool& v) {
    std::uint8_t b = 0;
    if (!u8(b)) return false;
    // Only 0 and 1 pass, so each flag has exactly one encoding.
    if (b > 1) return fail("a flag is not 0 or 1");
    v = b == 1;
    return true;
  }
  bool text(std::string& s) {
    std::uint16_t n = 0;
    if (!u16(n)) return false;
    if (n > kMaxText) return fail("a text is too long");
    // at_ never passes the end, so the subtraction cannot wrap below zero.
    if (bytes_.size() - at_ < n) return fail("truncated");
    s.assign(reinterpret_cast<const char*>(bytes_.data() + at_), n);
    at_ += n;
    return true;
  }
  bool letter(char& c) {
    std::uint8_t b = 0;
    if (!u8(b)) return false;
    if (b < 'A' || b > 'Z') return fail("a session name is not a letter A to Z");
    c = static_cast<char>(b);
    return true;
  }
  // Reads an enum whose values run from 0 to count - 1 without gaps. The range is checked before
  // the cast: with kRoles, bytes 0 to 2 pass and 3 fails.
  template <typename Enum>
  bool choice(Enum& e, std::uint8_t count) {
    std::uint8_t b = 0;
    if (!u8(b)) return false;
    if (b >= count) return fail("a value is out of range");
    e = static_cast<Enum>(b);
    return true;
  }
  bool end() { return at_ == bytes_.size() || fail("bytes after the message"); }
  // Keeps the first reason, which is the closest to the cause, and returns false so that callers
  // can return the call itself.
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

constexpr std::uint8_t kRoles = 3;
constexpr std::uint8_t kStatuses = 10;
constexpr std::uint8_t kClaims = 2;
constexpr std::uint8_t kSharings = 6;
constexpr std::uint8_t kInputStatuses = 7;
constexpr std::uint8_t kKeys = static_cast<std::uint8_t>(tn3270::Key::ColorWhite) + 1;
constexpr std::uint8_t kTransferEnds = 6;
constexpr std::uint8_t kWindowNameKinds = 2;
constexpr std::uint8_t kKeyResults = 4;
constexpr std::size_t kMaxClients = 256;

// Each message has a put() and a get() that must name the same fields in the same order, as
// nothing in the bytes marks a field. encode() and decodeAs() pick the pair by overload on the
// message type.
void put(Writer& w, const Hello& m) {
  w.u16(m.version);
  w.u8(static_cast<std::uint8_t>(m.role));
  w.text(m.program);
}
bool get(Reader& r, Hello& m) {
  return r.u16(m.version) && r.choice(m.role, kRoles) && r.text(m.program);
}
void put(Writer& w, const Welcome& m) {
  w.u16(m.version);
  w.u32(m.agentPid);
}
bool get(Reader& r, Welcome& m) {
  return r.u16(m.version) && r.u32(m.agentPid);
}
void put(Writer& w, const Attach& m) {
  w.u8(static_cast<std::uint8_t>(m.session));
  w.text(m.tableLine);
  w.text(m.directory);
  w.u8(static_cast<std::uint8_t>(m.sharing));
  w.text(m.key);
  w.flag(m.readOnly);
}
bool get(Reader& r, Attach& m) {
  if (!r.letter(m.session) || !r.text(m.tableLine) || !r.text(m.directory) ||
      !r.choice(m.sharing, kSharings) || !r.text(m.key) || !r.flag(m.readOnly)) {
    return false;
  }
  // An empty key passes; any other length than kSharingKeyLength makes the whole message fail.
  if (!m.key.empty() && m.key.size() != kSharingKeyLength) return r.fail("a key is not 8 bytes");
  return true;
}
// A message without fields is just its type byte. Its get() reads nothing, and the end() check in
// decodeAs() refuses anything that follows.
void put(Writer&, const Detach&) {}
bool get(Reader&, Detach&) {
  return true;
}
void put(Writer& w, const Type& m) {
  w.text(m.text);
}
bool get(Reader& r, Type& m) {
  return r.text(m.text);
}
void put(Writer& w, const Press& m) {
  w.u8(static_cast<std::uint8_t>(m.key));
}
bool get(Reader& r, Press& m) {
  return r.choice(m.key, kKeys);
}
void put(Writer& w, const MoveCursor& m) {
  w.u16(m.address);
}
bool get(Reader& r, MoveCursor& m) {
  return r.u16(m.address);
}
void put(Writer& w, const PutText& m) {
  w.u16(m.address);
  w.text(m.text);
  w.flag(m.field);
}
bool get(Reader& r, PutText& m) {
  return r.u16(m.address) && r.text(m.text) && r.flag(m.field);
}
void put(Writer& w, const Claim& m) {
  w.u8(static_cast<std::uint8_t>(m.kind));
  w.flag(m.held);
}
bool get(Reader& r, Claim& m) {
  return r.choice(m.kind, kClaims) && r.flag(m.held);
}
void put(Writer&, const List&) {}
bool get(Reader&, List&) {
  return true;
}
void put(Writer& w, const Close& m) {
  w.u8(static_cast<std::uint8_t>(m.session));
}
bool get(Reader& r, Close& m) {
  return r.letter(m.session);
}
void put(Writer&, const Stop&) {}
bool get(Reader&, Stop&) {
  return true;
}
void put(Writer& w, const Answer& m) {
  w.u8(static_cast<std::uint8_t>(m.status));
  w.text(m.reason);
}
bool get(Reader& r, Answer& m) {
  return r.choice(m.status, kStatuses) && r.text(m.reason);
}
void put(Writer& w, const Typed& m) {
  w.u8(static_cast<std::uint8_t>(m.status));
  w.flag(m.readOnly);
}
bool get(Reader& r, Typed& m) {
  return r.choice(m.status, kInputStatuses) && r.flag(m.readOnly);
}

void putClient(Writer& w, const ClientEntry& c) {
  w.u32(c.pid);
  w.text(c.program);
  w.u8(static_cast<std::uint8_t>(c.role));
  w.u8(static_cast<std::uint8_t>(c.sharing));
  w.flag(c.readOnly);
  w.flag(c.reserve);
  w.flag(c.intercept);
  w.flag(c.takeOver);
  w.flag(c.waitsForHandBack);
  w.flag(c.closeIntercept);
}
bool getClient(Reader& r, ClientEntry& c) {
  return r.u32(c.pid) && r.text(c.program) && r.choice(c.role, kRoles) &&
         r.choice(c.sharing, kSharings) && r.flag(c.readOnly) && r.flag(c.reserve) &&
         r.flag(c.intercept) && r.flag(c.takeOver) && r.flag(c.waitsForHandBack) &&
         r.flag(c.closeIntercept);
}
// A listing too long for one message keeps the sessions and clients that fit.
void put(Writer& w, const Listing& m) {
  const std::size_t countAt = w.size();
  w.u16(0);
  std::uint16_t sessions = 0;
  for (const SessionEntry& s : m.sessions) {
    if (sessions == 26) break;
    const std::size_t start = w.size();
    w.u8(static_cast<std::uint8_t>(s.session));
    w.text(s.tableLine);
    w.flag(s.connected);
    w.text(s.windowName);
    w.text(s.switchName);
    const std::size_t clientsAt = w.size();
    w.u16(0);
    std::uint16_t clients = 0;
    for (const ClientEntry& c : s.clients) {
      if (clients == kMaxClients) break;
      const std::size_t before = w.size();
      putClient(w, c);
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
}
bool get(Reader& r, Listing& m) {
  std::uint16_t sessions = 0;
  if (!r.u16(sessions)) return false;
  if (sessions > 26) return r.fail("too many sessions");
  for (std::uint16_t i = 0; i < sessions; ++i) {
    SessionEntry s;
    std::uint16_t clients = 0;
    if (!r.letter(s.session) || !r.text(s.tableLine) || !r.flag(s.connected) ||
        !r.text(s.windowName) || !r.text(s.switchName) || !r.u16(clients))
      return false;
    if (clients > kMaxClients) return r.fail("too many clients");
    for (std::uint16_t c = 0; c < clients; ++c) {
      ClientEntry client;
      if (!getClient(r, client)) return false;
      s.clients.push_back(std::move(client));
    }
    m.sessions.push_back(std::move(s));
  }
  return true;
}

void put(Writer& w, const Transfer& m) {
  w.flag(m.upload);
  w.flag(m.ascii);
  w.flag(m.crlf);
  w.text(m.command);
  w.u8(static_cast<std::uint8_t>(m.timeout));
  w.flag(m.autoReset);
}
bool get(Reader& r, Transfer& m) {
  std::uint8_t timeout = 0;
  if (!r.flag(m.upload) || !r.flag(m.ascii) || !r.flag(m.crlf) || !r.text(m.command) ||
      !r.u8(timeout) || !r.flag(m.autoReset)) {
    return false;
  }
  // The timeout is a char that travels as a raw byte; the casts through uint8_t in both directions
  // keep its bits whether or not char is signed.
  m.timeout = static_cast<char>(timeout);
  return true;
}
void put(Writer& w, const TransferDone& m) {
  w.u8(static_cast<std::uint8_t>(m.end));
  w.flag(m.messageReceived);
  w.text(m.message);
  // The signed number travels as its two's complement bits: -1 goes out as FF FF FF FF and get()
  // turns it back into -1.
  w.u32(static_cast<std::uint32_t>(m.messageNumber));
  w.flag(m.localReadFailed);
  w.flag(m.localWriteFailed);
  w.flag(m.cancelled);
  w.u16(m.localError);
}
bool get(Reader& r, TransferDone& m) {
  std::uint32_t number = 0;
  if (!r.choice(m.end, kTransferEnds) || !r.flag(m.messageReceived) || !r.text(m.message) ||
      !r.u32(number) || !r.flag(m.localReadFailed) || !r.flag(m.localWriteFailed) ||
      !r.flag(m.cancelled) || !r.u16(m.localError)) {
    return false;
  }
  m.messageNumber = static_cast<std::int32_t>(number);
  return true;
}

void put(Writer& w, const WindowName& m) {
  w.u8(static_cast<std::uint8_t>(m.kind));
  w.flag(m.reset);
  w.text(m.name);
}
bool get(Reader& r, WindowName& m) {
  if (!r.choice(m.kind, kWindowNameKinds) || !r.flag(m.reset) || !r.text(m.name)) return false;
  if (m.name.size() > kMaxWindowName) return r.fail("a window name is too long");
  if (m.name.find('\0') != std::string::npos) return r.fail("a window name holds a NUL");
  if (m.reset && !m.name.empty()) return r.fail("a reset comes with a name");
  return true;
}
void put(Writer& w, const InterceptKeys& m) {
  w.flag(m.allKeys);
  w.u16(m.queueBytes);
}
bool get(Reader& r, InterceptKeys& m) {
  return r.flag(m.allKeys) && r.u16(m.queueBytes);
}
void put(Writer&, const NextKey&) {}
bool get(Reader&, NextKey&) {
  return true;
}
void put(Writer& w, const InterceptedKey& m) {
  w.u8(static_cast<std::uint8_t>(m.result));
  w.flag(m.isCharacter);
  w.u8(m.character);
  w.u8(static_cast<std::uint8_t>(m.key));
}
bool get(Reader& r, InterceptedKey& m) {
  return r.choice(m.result, kKeyResults) && r.flag(m.isCharacter) && r.u8(m.character) &&
         r.choice(m.key, kKeys);
}
void put(Writer& w, const PostIntercept& m) {
  w.flag(m.accepted);
}
bool get(Reader& r, PostIntercept& m) {
  return r.flag(m.accepted);
}
void put(Writer& w, const WatchClose& m) {
  w.flag(m.held);
}
bool get(Reader& r, WatchClose& m) {
  return r.flag(m.held);
}
void put(Writer& w, const TakeOver& m) {
  w.flag(m.held);
}
bool get(Reader& r, TakeOver& m) {
  return r.flag(m.held);
}

// Turns an index known at run time into a type known at compile time by trying I = 0, 1, 2 and so
// on. Index 2 passes two steps, then reads the third alternative of Message.
template <std::size_t I = 0>
bool decodeAs(std::size_t index, Reader& r, std::optional<Message>& out) {
  // Must be if constexpr: past the last alternative, variant_alternative_t would not compile, and
  // the recursion would have no end.
  if constexpr (I < std::variant_size_v<Message>) {
    if (index != I) return decodeAs<I + 1>(index, r, out);
    std::variant_alternative_t<I, Message> m;
    // out is set only after every field has been read and no byte is left, so a caller never sees
    // a half-read message.
    if (!get(r, m) || !r.end()) return false;
    out = std::move(m);
    return true;
  } else {
    return r.fail("unknown message type");
  }
}

}  // namespace

// The type byte follows the order of the alternatives in Message, so moving or inserting one
// changes the numbers both sides must agree on.
std::vector<std::uint8_t> encode(const Message& message) {
  Writer w;
  w.u8(static_cast<std::uint8_t>(message.index() + 1));
  std::visit([&w](const auto& m) { put(w, m); }, message);
  return w.take();
}

// Returns nothing on failure. The reason goes to *error only then, and error may be null.
std::optional<Message> decode(std::span<const std::uint8_t> bytes, std::string* error) {
  Reader r(bytes);
  std::uint8_t type = 0;
  std::optional<Message> out;
  if (bytes.size() > kMaxMessage) {
    r.fail("a message is too long");
  } else if (r.u8(type) && type != 0) {
    // Type 1 becomes index 0. The result can be ignored because out stays empty on failure and r
    // keeps the reason.
    decodeAs(type - 1u, r, out);
  } else {
    // Type 0 gets this reason. Empty input also comes here, but u8() has already recorded
    // "truncated", and the first reason stays.
    r.fail("unknown message type");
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

}  // namespace agent
