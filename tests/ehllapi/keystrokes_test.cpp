#include "ehllapi/keystrokes.h"

#include <gtest/gtest.h>

namespace ehllapi {
namespace {

// Builds the expected list without the parser, so an escape character in text stays an ordinary
// key here.
std::vector<Keystroke> chars(std::string_view text) {
  std::vector<Keystroke> keys;
  for (char c : text) keys.push_back(characterKey(c));
  return keys;
}

TEST(Keystrokes, OrdinaryCharactersAreSentAsThemselves) {
  KeystrokeParse parse = parseKeystrokes("Logon tso", '@');
  ASSERT_TRUE(parse.valid);
  EXPECT_EQ(parse.keys, chars("Logon tso"));
}

// The ten characters become eight keys, as @T and @E count as one each.
TEST(Keystrokes, LogonStringWithTabAndEnter) {
  KeystrokeParse parse = parseKeystrokes("user@Tpw@E", '@');
  ASSERT_TRUE(parse.valid);
  std::vector<Keystroke> expected = chars("user");
  expected.push_back(specialKey(Key::Tab));
  for (Keystroke k : chars("pw")) expected.push_back(k);
  expected.push_back(specialKey(Key::Enter));
  EXPECT_EQ(parse.keys, expected);
}

struct MnemonicCase {
  const char* text;
  Key key;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MnemonicCase; without it a failing case would be shown as raw bytes.
void PrintTo(const MnemonicCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class SingleMnemonic : public testing::TestWithParam<MnemonicCase> {};

TEST_P(SingleMnemonic, NamesItsKey) {
  KeystrokeParse parse = parseKeystrokes(GetParam().text, '@');
  ASSERT_TRUE(parse.valid) << GetParam().text;
  // Four characters such as @A@Q must give one key as well, not one for each escape.
  ASSERT_EQ(parse.keys.size(), 1u);
  EXPECT_EQ(parse.keys[0], specialKey(GetParam().key)) << GetParam().text;
}

// Some keys have two spellings: @T and @S@B for Tab, @B and @S@C for BackTab. Case separates
// others: @C is Clear, @c is PF12.
INSTANTIATE_TEST_SUITE_P(
    Table, SingleMnemonic,
    testing::Values(MnemonicCase{"@E", Key::Enter}, MnemonicCase{"@C", Key::Clear},
                    MnemonicCase{"@1", Key::PF1}, MnemonicCase{"@9", Key::PF9},
                    MnemonicCase{"@a", Key::PF10}, MnemonicCase{"@c", Key::PF12},
                    MnemonicCase{"@e", Key::PF14}, MnemonicCase{"@o", Key::PF24},
                    MnemonicCase{"@x", Key::PA1}, MnemonicCase{"@z", Key::PA3},
                    MnemonicCase{"@T", Key::Tab}, MnemonicCase{"@B", Key::BackTab},
                    MnemonicCase{"@0", Key::Home}, MnemonicCase{"@N", Key::NewLine},
                    MnemonicCase{"@q", Key::End}, MnemonicCase{"@<", Key::Backspace},
                    MnemonicCase{"@D", Key::Delete}, MnemonicCase{"@F", Key::EraseEof},
                    MnemonicCase{"@I", Key::Insert}, MnemonicCase{"@R", Key::Reset},
                    MnemonicCase{"@L", Key::Left}, MnemonicCase{"@Z", Key::Right},
                    MnemonicCase{"@U", Key::Up}, MnemonicCase{"@V", Key::Down},
                    MnemonicCase{"@A@Q", Key::Attn}, MnemonicCase{"@A@H", Key::SysReq},
                    MnemonicCase{"@A@F", Key::EraseInput}, MnemonicCase{"@A@I", Key::InsertToggle},
                    MnemonicCase{"@A@J", Key::CursorSelect},
                    MnemonicCase{"@A@a", Key::DestructiveBackspace}, MnemonicCase{"@S@x", Key::Dup},
                    MnemonicCase{"@S@y", Key::FieldMark}, MnemonicCase{"@S@A", Key::EraseEol},
                    MnemonicCase{"@S@B", Key::Tab}, MnemonicCase{"@S@C", Key::BackTab}));

TEST(Keystrokes, CodesAreCaseSensitive) {
  EXPECT_EQ(parseKeystrokes("@E", '@').keys[0], specialKey(Key::Enter));
  EXPECT_EQ(parseKeystrokes("@e", '@').keys[0], specialKey(Key::PF14));
}

// @O with the letter O is the space key, while @0 with the digit is Home.
TEST(Keystrokes, DoubledEscapeAndSpaceKeyAreCharacters) {
  EXPECT_EQ(parseKeystrokes("a@@b", '@').keys, chars("a@b"));
  EXPECT_EQ(parseKeystrokes("a@Ob", '@').keys, chars("a b"));
}

// With # as the escape, ## gives one # and the @ needs no doubling.
TEST(Keystrokes, AnotherEscapeCharacterMakesTheAtSignOrdinary) {
  KeystrokeParse parse = parseKeystrokes("me@host#E##", '#');
  ASSERT_TRUE(parse.valid);
  std::vector<Keystroke> expected = chars("me@host");
  expected.push_back(specialKey(Key::Enter));
  expected.push_back(characterKey('#'));
  EXPECT_EQ(parse.keys, expected);
  EXPECT_EQ(parseKeystrokes("#A#Q", '#').keys[0], specialKey(Key::Attn));
}

// offset counts from 0 and points at the escape that opens the faulty mnemonic.
struct InvalidCase {
  const char* text;
  std::size_t offset;
};

void PrintTo(const InvalidCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class InvalidMnemonic : public testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidMnemonic, RejectsTheWholeStringAndSaysWhere) {
  KeystrokeParse parse = parseKeystrokes(GetParam().text, '@');
  EXPECT_FALSE(parse.valid) << GetParam().text;
  EXPECT_EQ(parse.errorOffset, GetParam().offset) << GetParam().text;
  EXPECT_TRUE(parse.keys.empty());
}

// In @A@E the offset is 0, where the mnemonic starts, not 2 at its second escape. In x@E@X the @E
// at offset 1 is good, but the bad @X at 3 still discards it along with the x.
INSTANTIATE_TEST_SUITE_P(Table, InvalidMnemonic,
                         testing::Values(InvalidCase{"abc@", 3},  // escape at the end
                                         InvalidCase{"@K", 0},    // no such code
                                         InvalidCase{"ok@H", 2},  // a 5250 key
                                         InvalidCase{"@u", 0},    // page up (5250 roll)
                                         InvalidCase{"@A", 0},    // shift prefix alone
                                         InvalidCase{"@A@", 0},   // shift prefix without a key
                                         InvalidCase{"@AQ", 0},   // key without its escape
                                         InvalidCase{"@A@E", 0},  // field exit, no 3270 equivalent
                                         InvalidCase{"@S@E", 0},  // print on host (5250)
                                         InvalidCase{"x@E@X", 3}));  // DBCS prefix

// GET_KEY's form of a key: what a person types comes back as SENDKEY would take it.
TEST(KeystrokeText, KeysComeBackAsTheirMnemonicsAndCharactersAsThemselves) {
  struct Case {
    Keystroke key;
    char escape;
    KeyText text;
  } cases[] = {
      {specialKey(Key::Enter), '@', {'M', "@E"}},
      {specialKey(Key::PF14), '@', {'M', "@e"}},
      {specialKey(Key::PA1), '@', {'M', "@x"}},
      {specialKey(Key::Clear), '@', {'M', "@C"}},
      {specialKey(Key::Attn), '@', {'M', "@A@Q"}},
      {specialKey(Key::SysReq), '@', {'M', "@A@H"}},
      {specialKey(Key::EraseInput), '@', {'M', "@A@F"}},
      {specialKey(Key::InsertToggle), '@', {'M', "@A@I"}},
      {specialKey(Key::Dup), '@', {'M', "@S@x"}},
      {specialKey(Key::FieldMark), '@', {'M', "@S@y"}},
      {specialKey(Key::EraseEol), '@', {'M', "@S@A"}},
      // Two codes name Tab, BackTab and Print: the first one comes back.
      {specialKey(Key::Tab), '@', {'M', "@T"}},
      {specialKey(Key::BackTab), '@', {'M', "@B"}},
      {specialKey(Key::Print), '@', {'M', "@P"}},
      {characterKey('a'), '@', {'A', "a"}},
      {characterKey(' '), '@', {'A', " "}},
      {characterKey('\xE9'), '@', {'A', "\xE9"}},
      // The escape character doubled, so that the text can go to SENDKEY as it is.
      {characterKey('@'), '@', {'M', "@@"}},
      {specialKey(Key::Enter), '#', {'M', "#E"}},
      {specialKey(Key::Attn), '#', {'M', "#A#Q"}},
      {characterKey('#'), '#', {'M', "##"}},
      {characterKey('@'), '#', {'A', "@"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatKeystroke(c.key, c.escape), c.text) << c.text.text;
  }
}

TEST(KeystrokeText, EveryKeyWithAMnemonicParsesBackToItself) {
  for (int k = 0; k <= static_cast<int>(Key::ColorWhite); ++k) {
    const Key key = static_cast<Key>(k);
    std::optional<KeyText> text = formatKeystroke(specialKey(key), '@');
    // Field Exit is a 5250 key, Erase Field a terminal's own: no 3270 mnemonic names them.
    if (key == Key::FieldExit || key == Key::EraseField) {
      EXPECT_FALSE(text.has_value());
      continue;
    }
    ASSERT_TRUE(text.has_value()) << tn3270::keyName(key);
    KeystrokeParse parse = parseKeystrokes(text->text, '@');
    ASSERT_TRUE(parse.valid) << text->text;
    EXPECT_EQ(parse.keys, std::vector<Keystroke>{specialKey(key)}) << text->text;
  }
}

}  // namespace
}  // namespace ehllapi
