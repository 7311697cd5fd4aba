#include "term/paste_reader.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace term {

bool operator==(const ReadInput& a, const ReadInput& b) {
  return a.pasted == b.pasted && a.key.function == b.key.function && a.key.code == b.key.code &&
         a.action == b.action;
}

namespace {

using tn3270::Key;

std::vector<KeyInput> keysOf(std::u32string_view text) {
  std::vector<KeyInput> keys;
  for (char32_t c : text) keys.push_back(KeyInput{false, static_cast<uint32_t>(c)});
  return keys;
}

ReadInput pressed(char32_t c) {
  return ReadInput{false, KeyInput{false, static_cast<uint32_t>(c)}, {}};
}
ReadInput typed(char32_t c) {
  return ReadInput{true, {}, Action{ActionKind::Type, Key::Enter, c}};
}
ReadInput hostKey(Key k) {
  return ReadInput{true, {}, Action{ActionKind::Host, k, 0}};
}

// Feeds the batches one after another, each ended as the terminal's loop ends a read.
std::vector<ReadInput> read(PasteReader& reader,
                            std::initializer_list<std::u32string_view> batches) {
  std::vector<ReadInput> out;
  for (std::u32string_view batch : batches) {
    for (KeyInput k : keysOf(batch)) reader.feed(k, out);
    reader.endOfInput(out);
  }
  return out;
}

TEST(PasteReader, PastedLinesAreTypedWithEnterAtEachLineEnd) {
  struct Case {
    const char* name;
    bool pasteEnter;
    std::u32string_view text;
    std::vector<ReadInput> expected;
  };
  const Case cases[] = {
      {"CR", true, U"\x1b[200~a\rb\x1b[201~", {typed('a'), hostKey(Key::Enter), typed('b')}},
      {"LF",
       true,
       U"\x1b[200~a\nb\n\x1b[201~",
       {typed('a'), hostKey(Key::Enter), typed('b'), hostKey(Key::Enter)}},
      {"CR LF is one line end",
       true,
       U"\x1b[200~a\r\n\r\nb\x1b[201~",
       {typed('a'), hostKey(Key::Enter), hostKey(Key::Enter), typed('b')}},
      {"pasteEnter off",
       false,
       U"\x1b[200~a\rb\x1b[201~",
       {typed('a'), hostKey(Key::NewLine), typed('b')}},
      {"tab, controls dropped, no prefix key",
       true,
       U"\x1b[200~\x01\tx\x1b\x7f\u00e4\x1b[201~",
       {hostKey(Key::Tab), typed('x'), typed(U'\u00e4')}},
      {"keys around a paste",
       true,
       U"\x01q\x1b[200~q\x1b[201~\r",
       {pressed(0x01), pressed('q'), typed('q'), pressed('\r')}},
      {"a marker's start alone is keys",
       true,
       U"\x1b[20x\x1b",
       {pressed(0x1b), pressed('['), pressed('2'), pressed('0'), pressed('x'), pressed(0x1b)}},
      {"Esc Esc", true, U"\x1b\x1b[200~z\x1b[201~", {pressed(0x1b), typed('z')}},
  };
  for (const Case& c : cases) {
    PasteReader reader(c.pasteEnter);
    EXPECT_EQ(read(reader, {c.text}), c.expected) << c.name;
  }
}

TEST(PasteReader, AMarkerSplitBetweenReadsIsStillOne) {
  PasteReader reader(true);
  // Outside a paste an Esc at the end of a read is the key itself (the prefix key) ...
  EXPECT_EQ(read(reader, {U"\x1b"}), std::vector<ReadInput>{pressed(0x1b)});
  // ... inside one the end marker may come in pieces.
  EXPECT_EQ(read(reader, {U"\x1b[200~ab\x1b[2", U"01~c"}),
            (std::vector<ReadInput>{typed('a'), typed('b'), pressed('c')}));
}

TEST(PasteReader, FunctionKeysPassOutsideAPasteAndAreDroppedInOne) {
  PasteReader reader(true);
  std::vector<ReadInput> out;
  reader.feed(KeyInput{true, static_cast<uint32_t>(KEY_F(1))}, out);
  for (KeyInput k : keysOf(U"\x1b[200~")) reader.feed(k, out);
  reader.feed(KeyInput{true, static_cast<uint32_t>(KEY_F(2))}, out);
  reader.endOfInput(out);
  EXPECT_EQ(out, std::vector<ReadInput>{
                     (ReadInput{false, KeyInput{true, static_cast<uint32_t>(KEY_F(1))}, {}})});
}

}  // namespace
}  // namespace term
