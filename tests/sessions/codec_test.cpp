// The agent protocol codec: each message's bytes as fixtures, and the inputs it must refuse.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sessions/protocol.h"

namespace sessions::agent {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes text(std::string_view s) {
  Bytes b{static_cast<std::uint8_t>(s.size()), static_cast<std::uint8_t>(s.size() >> 8)};
  b.insert(b.end(), s.begin(), s.end());
  return b;
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct Fixture {
  const char* name;
  Message message;
  Bytes bytes;
};

std::vector<Fixture> fixtures() {
  ClientEntry client{4123,  "talvor", Role::Program, Sharing::SuperWrite, false, true,
                     false, false,    true};
  return {
      {"hello", Hello{1, Role::Program, "talvor"}, cat({{0x01, 0x01, 0x00, 0x00}, text("talvor")})},
      {"welcome", Welcome{1, 0x01020304}, {0x02, 0x01, 0x00, 0x04, 0x03, 0x02, 0x01}},
      {"attach",
       Attach{'B', "B DEMO demo: share=yes", "/etc", Sharing::ReadWrite, "SECRET12", true},
       cat({{0x03, 'B'},
            text("B DEMO demo: share=yes"),
            text("/etc"),
            {0x05},
            text("SECRET12"),
            {0x01}})},
      {"detach", Detach{}, {0x04}},
      {"type", Type{"IBMUSER"}, cat({{0x05}, text("IBMUSER")})},
      {"press", Press{tn3270::Key::Enter}, {0x06, static_cast<std::uint8_t>(tn3270::Key::Enter)}},
      {"move cursor", MoveCursor{1919}, {0x07, 0x7F, 0x07}},
      {"put field", PutText{81, "X", true}, cat({{0x08, 81, 0}, text("X"), {0x01}})},
      {"claim", Claim{ClaimKind::KeyIntercept, false}, {0x09, 0x01, 0x00}},
      {"list", List{}, {0x0A}},
      {"close", Close{'Z'}, {0x0B, 'Z'}},
      {"stop", Stop{}, {0x0C}},
      {"answer", Answer{Status::Refused, "no"}, cat({{0x0D, 0x03}, text("no")})},
      {"typed", Typed{tn3270::InputStatus::Inhibited, true}, {0x0E, 0x03, 0x01}},
      {"listing", Listing{{ListedSession{'A', "A X demo:", true, "Pay", "", {client}}}},
       cat({{0x0F, 0x01, 0x00, 'A'},
            text("A X demo:"),
            {0x01},
            text("Pay"),
            text(""),
            {0x01, 0x00},
            {0x1B, 0x10, 0x00, 0x00},
            text("talvor"),
            {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00}})},
      {"window name", WindowName{WindowNameKind::Switch, false, "Payroll"},
       cat({{0x12, 0x01, 0x00}, text("Payroll")})},
      {"window name reset", WindowName{WindowNameKind::Window, true, ""},
       cat({{0x12, 0x00, 0x01}, text("")})},
      {"intercept keys", InterceptKeys{false, 0x0180}, {0x13, 0x00, 0x80, 0x01}},
      {"next key", NextKey{}, {0x14}},
      {"intercepted character",
       InterceptedKey{KeyResult::Key, true, 0xE9, tn3270::Key::Enter},
       {0x15, 0x00, 0x01, 0xE9, static_cast<std::uint8_t>(tn3270::Key::Enter)}},
      {"intercepted key",
       InterceptedKey{KeyResult::Key, false, 0, tn3270::Key::PF24},
       {0x15, 0x00, 0x00, 0x00, static_cast<std::uint8_t>(tn3270::Key::PF24)}},
      {"queue overflowed",
       InterceptedKey{KeyResult::Overflowed, false, 0, tn3270::Key::Enter},
       {0x15, 0x02, 0x00, 0x00, 0x00}},
      {"post intercept", PostIntercept{false}, {0x16, 0x00}},
      {"watch close", WatchClose{true}, {0x17, 0x01}},
      {"answer taken over", Answer{Status::TakenOver, ""}, cat({{0x0D, 0x09}, text("")})},
      {"take over", TakeOver{true}, {0x18, 0x01}},
      {"hand back", TakeOver{false}, {0x18, 0x00}},
      {"cancel transfer", CancelTransfer{}, {0x19}},
      {"claim the PS lock", Claim{ClaimKind::PsLock, true}, {0x09, 0x02, 0x01}},
  };
}

TEST(AgentCodec, EachMessageHasItsFixedBytesAndDecodesBack) {
  for (const Fixture& f : fixtures()) {
    EXPECT_EQ(encode(f.message), f.bytes) << f.name;
    std::string error;
    std::optional<Message> back = decode(f.bytes, &error);
    ASSERT_TRUE(back.has_value()) << f.name << ": " << error;
    EXPECT_EQ(*back, f.message) << f.name;
  }
}

// The type bytes are the wire: a message keeps its number whatever its place in Message.
TEST(AgentCodec, EachMessageTypeKeepsItsNumber) {
  const std::pair<Message, std::uint8_t> types[] = {
      {Hello{}, 1},           {Welcome{}, 2},       {Attach{}, 3},
      {Detach{}, 4},          {Type{}, 5},          {Press{}, 6},
      {MoveCursor{}, 7},      {PutText{}, 8},       {Claim{}, 9},
      {List{}, 10},           {Close{}, 11},        {Stop{}, 12},
      {Answer{}, 13},         {Typed{}, 14},        {Listing{}, 15},
      {Transfer{}, 16},       {TransferDone{}, 17}, {WindowName{}, 18},
      {InterceptKeys{}, 19},  {NextKey{}, 20},      {InterceptedKey{}, 21},
      {PostIntercept{}, 22},  {WatchClose{}, 23},   {TakeOver{}, 24},
      {CancelTransfer{}, 25},
  };
  ASSERT_EQ(std::size(types), std::variant_size_v<Message>);
  for (const auto& [message, type] : types) {
    const Bytes bytes = encode(message);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], type) << "message " << message.index();
    std::string error;
    std::optional<Message> back = decode(bytes, &error);
    ASSERT_TRUE(back.has_value()) << error;
    EXPECT_EQ(*back, message) << "message " << message.index();
  }
}

TEST(AgentCodec, EveryCutOfAMessageIsRefused) {
  for (const Fixture& f : fixtures()) {
    for (std::size_t n = 0; n < f.bytes.size(); ++n) {
      Bytes cut(f.bytes.begin(), f.bytes.begin() + static_cast<std::ptrdiff_t>(n));
      // A message with no fields is complete at its type byte; every other cut is short.
      if (n == 1 && f.bytes.size() == 1) continue;
      std::string error;
      EXPECT_FALSE(decode(cut, &error).has_value()) << f.name << " cut at " << n;
    }
  }
}

TEST(AgentCodec, RefusesWhatIsNotExactlyOneValidMessage) {
  struct Bad {
    const char* name;
    Bytes bytes;
    const char* error;
  };
  const Bad bad[] = {
      {"type 0", {0x00}, "unknown message type"},
      {"unknown type", {0xFF}, "unknown message type"},
      {"key result", {0x15, 0x04, 0x00, 0x00, 0x00}, "a value is out of range"},
      {"transfer end out of range", cat({{0x11, 0x06, 0x00}, text("")}), "a value is out of range"},
      {"trailing byte", {0x0A, 0x00}, "bytes after the message"},
      {"flag not 0 or 1", {0x09, 0x00, 0x02}, "a flag is not 0 or 1"},
      {"claim kind", {0x09, 0x07, 0x00}, "a value is out of range"},
      {"key out of range", {0x06, 0xFF}, "a value is out of range"},
      {"session not a letter", {0x0B, 'a'}, "a session name is not a letter A to Z"},
      {"text longer than its bytes", {0x05, 0x05, 0x00, 'a'}, "truncated"},
      {"text over the limit", {0x05, 0x01, 0x21}, "a text is too long"},
      {"key not 8 bytes", cat({{0x03, 'A'}, text("l"), text(""), {0x01}, text("KEY"), {0x00}}),
       "a key is not 8 bytes"},
      {"answer status", cat({{0x0D, 0x0A}, text("")}), "a value is out of range"},
      {"window name kind", cat({{0x12, 0x02, 0x00}, text("x")}), "a value is out of range"},
      {"window name too long",
       cat({{0x12, 0x00, 0x00}, text(std::string(kMaxWindowName + 1, 'x'))}),
       "a window name is too long"},
      {"window name with a NUL", cat({{0x12, 0x00, 0x00}, text(std::string("a\0b", 3))}),
       "a window name holds a NUL"},
      {"reset with a name", cat({{0x12, 0x00, 0x01}, text("x")}), "a reset comes with a name"},
  };
  for (const Bad& b : bad) {
    std::string error;
    EXPECT_FALSE(decode(b.bytes, &error).has_value()) << b.name;
    EXPECT_EQ(error, b.error) << b.name;
  }
  std::string error;
  EXPECT_FALSE(decode(Bytes(kMaxMessage + 1, 0x0A), &error).has_value());
  EXPECT_EQ(error, "a message is too long");
}

TEST(AgentCodec, AListingTooLongForOneMessageKeepsWhatFits) {
  Listing big;
  for (char s = 'A'; s <= 'Z'; ++s) {
    ListedSession entry{s, std::string(4000, 'x'), true, "", "", {}};
    for (int i = 0; i < 200; ++i) entry.clients.push_back({1, std::string(200, 'p')});
    big.sessions.push_back(entry);
  }
  const Bytes bytes = encode(big);
  EXPECT_LE(bytes.size(), kMaxMessage);
  std::string error;
  std::optional<Message> back = decode(bytes, &error);
  ASSERT_TRUE(back.has_value()) << error;
  const Listing& got = std::get<Listing>(*back);
  ASSERT_FALSE(got.sessions.empty());
  EXPECT_EQ(got.sessions[0].session, 'A');
  EXPECT_LT(got.sessions.size(), 26u);
}

}  // namespace
}  // namespace sessions::agent
