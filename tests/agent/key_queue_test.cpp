// The key intercept's queue: which keys it takes from the host, in what order it gives them
// back, and how a full queue loses keys.
#include <gtest/gtest.h>

#include "agent/key_queue.h"

namespace agent {
namespace {

using tn3270::Key;

InterceptedKey key(Key k) {
  return InterceptedKey{KeyResult::Key, false, 0, k};
}
InterceptedKey character(std::uint8_t c) {
  return InterceptedKey{KeyResult::Key, true, c, Key::Enter};
}

TEST(KeyQueue, AllKeysOrOnlyTheAidKeysAreThePrograms) {
  struct Case {
    Key key;
    bool aid;
  } cases[] = {
      {Key::Enter, true}, {Key::Clear, true},   {Key::PF1, true},    {Key::PF24, true},
      {Key::PA3, true},   {Key::Tab, false},    {Key::Reset, false}, {Key::EraseEof, false},
      {Key::Attn, false}, {Key::SysReq, false}, {Key::Dup, false},
  };
  for (const Case& c : cases) {
    KeyQueue all(true, 32), aids(false, 32);
    EXPECT_TRUE(all.offerKey(c.key)) << tn3270::keyName(c.key);
    EXPECT_EQ(aids.offerKey(c.key), c.aid) << tn3270::keyName(c.key);
  }
  KeyQueue all(true, 32), aids(false, 32);
  EXPECT_TRUE(all.offerCharacter('x'));
  EXPECT_FALSE(aids.offerCharacter('x'));
  EXPECT_EQ(aids.take().result, KeyResult::Empty);
}

TEST(KeyQueue, GivesTheKeysBackInTheOrderTyped) {
  KeyQueue queue(true, 32);
  queue.offerCharacter('a');
  queue.offerKey(Key::Tab);
  queue.offerCharacter(0xE9);
  queue.offerKey(Key::Enter);
  EXPECT_EQ(queue.take(), character('a'));
  EXPECT_EQ(queue.take(), key(Key::Tab));
  EXPECT_EQ(queue.take(), character(0xE9));
  EXPECT_EQ(queue.take(), key(Key::Enter));
  EXPECT_EQ(queue.take().result, KeyResult::Empty);
}

TEST(KeyQueue, HoldsThreeBytesAKey) {
  EXPECT_EQ(KeyQueue(true, 32).capacity(), 10u);
  EXPECT_EQ(KeyQueue(true, 33).capacity(), 11u);
  EXPECT_EQ(KeyQueue(true, 65535).capacity(), 21845u);
}

TEST(KeyQueue, AFullQueueLosesTheNewKeysAndSaysSoOnceBeforeTheQueuedOnes) {
  KeyQueue queue(false, 32);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(queue.offerKey(Key::PF1));
  // Lost, but still the program's: a key it intercepts never reaches the host.
  EXPECT_TRUE(queue.offerKey(Key::PF2));
  EXPECT_TRUE(queue.offerKey(Key::PF3));
  EXPECT_EQ(queue.take().result, KeyResult::Overflowed);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(queue.take(), key(Key::PF1)) << i;
  EXPECT_EQ(queue.take().result, KeyResult::Empty);
  // Room again: keys are queued as before, and nothing more is reported lost.
  queue.offerKey(Key::PF4);
  EXPECT_EQ(queue.take(), key(Key::PF4));
  EXPECT_EQ(queue.take().result, KeyResult::Empty);
}

}  // namespace
}  // namespace agent
