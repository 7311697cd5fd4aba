#include "term/key_sender.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/term/fake_session.h"
#include "tn3270/keys.h"

namespace term {
namespace {

using tn3270::InputStatus;
using tn3270::Key;

// A session whose keyboard locks at every AID key until the test unlocks it, as the host's
// answer would; it records what reached it, characters as themselves and keys as "<n>".
class LockingPort : public FakeSession {
 public:
  InputStatus press(Key key) override {
    if (refuse != InputStatus::Ok) return refuse;
    const bool outOfBand = key == Key::Reset || key == Key::Attn || key == Key::SysReq;
    if (locked && !outOfBand) return InputStatus::Busy;
    sent += "<" + std::to_string(static_cast<int>(key)) + ">";
    if (tn3270::aidOf(key)) locked = true;
    return InputStatus::Ok;
  }
  InputStatus type(std::string_view text) override {
    if (refuse != InputStatus::Ok) return refuse;
    if (locked) return InputStatus::Busy;
    sent += text;
    return InputStatus::Ok;
  }

  bool locked = false;
  InputStatus refuse = InputStatus::Ok;  // answered to every key when not Ok
  std::string sent;
};

const std::string kEnter = "<" + std::to_string(static_cast<int>(Key::Enter)) + ">";
const std::string kReset = "<" + std::to_string(static_cast<int>(Key::Reset)) + ">";
const std::string kAttn = "<" + std::to_string(static_cast<int>(Key::Attn)) + ">";

void typeText(KeySender& sender, LockingPort& port, const std::string& text) {
  for (char c : text) sender.send(port, TypedKey::of(static_cast<uint8_t>(c)));
}

TEST(TypeaheadQueue, KeepsOrderUpToItsBound) {
  TypeaheadQueue queue;
  for (size_t i = 0; i < TypeaheadQueue::kCapacity; ++i)
    ASSERT_TRUE(queue.push(TypedKey::of(static_cast<uint8_t>(i))));
  EXPECT_FALSE(queue.push(TypedKey::host(Key::Enter)));
  EXPECT_EQ(queue.size(), TypeaheadQueue::kCapacity);
  EXPECT_EQ(queue.front(), TypedKey::of(0));
  queue.pop();
  EXPECT_EQ(queue.front(), TypedKey::of(1));
  EXPECT_TRUE(queue.push(TypedKey::host(Key::Enter)));
  queue.clear();
  EXPECT_TRUE(queue.empty());
}

TEST(KeySender, KeysTypedWhileTheHostAnswersWaitAndGoInOrderAtEachUnlock) {
  LockingPort port;
  KeySender sender(true);
  typeText(sender, port, "one");
  EXPECT_EQ(sender.send(port, TypedKey::host(Key::Enter)),
            (SendResult{SendOutcome::Sent, InputStatus::Ok}));
  // The keyboard is locked now: the next line and its Enter wait.
  EXPECT_EQ(sender.send(port, TypedKey::of('t')),
            (SendResult{SendOutcome::Queued, InputStatus::Busy}));
  typeText(sender, port, "wo");
  sender.send(port, TypedKey::host(Key::Enter));
  typeText(sender, port, "three");
  EXPECT_EQ(sender.waiting(), 9u);
  EXPECT_EQ(sender.flush(port), std::nullopt);
  EXPECT_EQ(port.sent, "one" + kEnter);
  // The host answers: up to the next AID, which locks the keyboard again.
  port.locked = false;
  EXPECT_EQ(sender.flush(port), std::nullopt);
  EXPECT_EQ(port.sent, "one" + kEnter + "two" + kEnter);
  EXPECT_EQ(sender.waiting(), 5u);
  // A key typed while keys wait goes behind them, even with the keyboard free.
  port.locked = false;
  sender.send(port, TypedKey::of('!'));
  EXPECT_EQ(port.sent, "one" + kEnter + "two" + kEnter);
  sender.flush(port);
  EXPECT_EQ(port.sent, "one" + kEnter + "two" + kEnter + "three!");
  EXPECT_EQ(sender.waiting(), 0u);
}

TEST(KeySender, ResetEmptiesTheQueueAndAttnGoesAtOnce) {
  LockingPort port;
  KeySender sender(true);
  sender.send(port, TypedKey::host(Key::Enter));
  typeText(sender, port, "lost");
  EXPECT_EQ(sender.send(port, TypedKey::host(Key::Attn)),
            (SendResult{SendOutcome::Sent, InputStatus::Ok}));
  EXPECT_EQ(sender.waiting(), 4u);
  EXPECT_EQ(sender.send(port, TypedKey::host(Key::Reset)),
            (SendResult{SendOutcome::Sent, InputStatus::Ok}));
  EXPECT_EQ(sender.waiting(), 0u);
  port.locked = false;
  sender.flush(port);
  EXPECT_EQ(port.sent, kEnter + kAttn + kReset);
}

TEST(KeySender, AKeyRefusedForAnythingButTheLockEmptiesTheQueue) {
  for (InputStatus refusal : {InputStatus::Inhibited, InputStatus::NotConnected}) {
    LockingPort port;
    KeySender sender(true);
    sender.send(port, TypedKey::host(Key::Enter));
    typeText(sender, port, "abc");
    port.locked = false;
    port.refuse = refusal;
    EXPECT_EQ(sender.flush(port), refusal);
    EXPECT_EQ(sender.waiting(), 0u);
    EXPECT_EQ(port.sent, kEnter);
  }
}

TEST(KeySender, AFullQueueDropsTheKey) {
  LockingPort port;
  KeySender sender(true);
  sender.send(port, TypedKey::host(Key::Enter));
  for (size_t i = 0; i < TypeaheadQueue::kCapacity; ++i) sender.send(port, TypedKey::of('x'));
  EXPECT_EQ(sender.send(port, TypedKey::of('y')),
            (SendResult{SendOutcome::Dropped, InputStatus::Busy}));
  EXPECT_EQ(sender.waiting(), TypeaheadQueue::kCapacity);
}

TEST(KeySender, WithoutTypeaheadALockedKeyboardRefusesTheKey) {
  LockingPort port;
  KeySender sender(false);
  sender.send(port, TypedKey::host(Key::Enter));
  EXPECT_EQ(sender.send(port, TypedKey::of('z')),
            (SendResult{SendOutcome::Sent, InputStatus::Busy}));
  EXPECT_EQ(sender.waiting(), 0u);
  port.locked = false;
  sender.flush(port);
  EXPECT_EQ(port.sent, kEnter);
}

}  // namespace
}  // namespace term
