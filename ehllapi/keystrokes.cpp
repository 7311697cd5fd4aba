#include "ehllapi/keystrokes.h"

namespace ehllapi {
namespace {

// Codes are case-sensitive and have meaning only within their table: 'D' is Delete in kPlain but
// WordDelete in kAlt.
struct Mnemonic {
  char code;
  Key key;
};

// escape + code
constexpr Mnemonic kPlain[] = {
    {'E', Key::Enter},    {'C', Key::Clear},  {'x', Key::PA1},       {'y', Key::PA2},
    {'z', Key::PA3},      {'1', Key::PF1},    {'2', Key::PF2},       {'3', Key::PF3},
    {'4', Key::PF4},      {'5', Key::PF5},    {'6', Key::PF6},       {'7', Key::PF7},
    {'8', Key::PF8},      {'9', Key::PF9},    {'a', Key::PF10},      {'b', Key::PF11},
    {'c', Key::PF12},     {'d', Key::PF13},   {'e', Key::PF14},      {'f', Key::PF15},
    {'g', Key::PF16},     {'h', Key::PF17},   {'i', Key::PF18},      {'j', Key::PF19},
    {'k', Key::PF20},     {'l', Key::PF21},   {'m', Key::PF22},      {'n', Key::PF23},
    {'o', Key::PF24},     {'T', Key::Tab},    {'B', Key::BackTab},   {'0', Key::Home},
    {'N', Key::NewLine},  {'q', Key::End},    {'L', Key::Left},      {'Z', Key::Right},
    {'U', Key::Up},       {'V', Key::Down},   {'<', Key::Backspace}, {'D', Key::Delete},
    {'F', Key::EraseEof}, {'I', Key::Insert}, {'R', Key::Reset},     {'$', Key::AltCursor},
    {'J', Key::Jump},     {'P', Key::Print},
};

// escape + 'A' + escape + code
constexpr Mnemonic kAlt[] = {
    {'Q', Key::Attn},
    {'H', Key::SysReq},
    {'J', Key::CursorSelect},
    {'D', Key::WordDelete},
    {'F', Key::EraseInput},
    {'I', Key::InsertToggle},
    {'R', Key::DeviceCancel},
    {'L', Key::LeftFast},
    {'Z', Key::RightFast},
    {'U', Key::UpFast},
    {'V', Key::DownFast},
    {'y', Key::WordTabForward},
    {'z', Key::WordTabBackward},
    {'a', Key::DestructiveBackspace},
    {'T', Key::PrintScreen},
    {'t', Key::Print},
    {'9', Key::ReverseVideo},
    {'b', Key::Underscore},
    {'c', Key::ResetReverseVideo},
    {'d', Key::ColorRed},
    {'e', Key::ColorPink},
    {'f', Key::ColorGreen},
    {'g', Key::ColorYellow},
    {'h', Key::ColorBlue},
    {'i', Key::ColorTurquoise},
    {'j', Key::ColorWhite},
    {'l', Key::ResetHostColors},
};

// escape + 'S' + escape + code; A, B and C are the erase-to-end-of-line, field advance and
// field backspace keys of older OS/2 keyboards.
constexpr Mnemonic kShift[] = {
    {'x', Key::Dup}, {'y', Key::FieldMark}, {'A', Key::EraseEol},
    {'B', Key::Tab}, {'C', Key::BackTab},
};

// N is deduced from the argument, which lets tables of different lengths share this linear search.
// An unknown code gives nullopt, which the parser turns into a failure.
template <std::size_t N>
std::optional<Key> lookUp(const Mnemonic (&table)[N], char code) {
  for (const Mnemonic& m : table) {
    if (m.code == code) return m.key;
  }
  return std::nullopt;
}

template <std::size_t N>
std::optional<char> codeOf(const Mnemonic (&table)[N], Key key) {
  for (const Mnemonic& m : table) {
    if (m.key == key) return m.code;
  }
  return std::nullopt;
}

}  // namespace

std::optional<KeyText> formatKeystroke(const Keystroke& key, char escape) {
  if (key.isCharacter) {
    if (key.character == escape) return KeyText{'M', std::string(2, escape)};
    return KeyText{'A', std::string(1, key.character)};
  }
  if (std::optional<char> code = codeOf(kPlain, key.key)) {
    return KeyText{'M', {escape, *code}};
  }
  if (std::optional<char> code = codeOf(kAlt, key.key)) {
    return KeyText{'M', {escape, 'A', escape, *code}};
  }
  if (std::optional<char> code = codeOf(kShift, key.key)) {
    return KeyText{'M', {escape, 'S', escape, *code}};
  }
  return std::nullopt;
}

// Each branch advances at by exactly what it consumed: one for a character, two for a plain
// mnemonic, four for an Alt or Shift one.
KeystrokeParse parseKeystrokes(std::string_view text, char escape) {
  KeystrokeParse result;
  // The offset is that of the escape character starting the bad sequence, so a message can quote
  // it from there.
  auto fail = [&](std::size_t at) {
    result.valid = false;
    result.errorOffset = at;
    result.keys.clear();
    return result;
  };
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] != escape) {
      result.keys.push_back(characterKey(text[at]));
      ++at;
      continue;
    }
    // An escape as the last character has no code; this check also keeps the next read in range.
    if (at + 1 == text.size()) return fail(at);
    char code = text[at + 1];
    // Tested before the tables, so a doubled escape stays literal even if the escape character is
    // itself a code.
    if (code == escape) {
      result.keys.push_back(characterKey(escape));
      at += 2;
      continue;
    }
    if (code == 'O') {  // the Space key
      result.keys.push_back(characterKey(' '));
      at += 2;
      continue;
    }
    if (code == 'A' || code == 'S') {
      // The length test must come first because it guards both later reads. "@A@" has length 3, so
      // 0 + 3 >= 3 fails at offset 0.
      if (at + 3 >= text.size() || text[at + 2] != escape) return fail(at);
      auto key = code == 'A' ? lookUp(kAlt, text[at + 3]) : lookUp(kShift, text[at + 3]);
      if (!key) return fail(at);
      result.keys.push_back(specialKey(*key));
      at += 4;
      continue;
    }
    // 'A', 'S' and 'O' were handled above, so entries for them in kPlain would not be reached.
    auto key = lookUp(kPlain, code);
    if (!key) return fail(at);
    result.keys.push_back(specialKey(*key));
    at += 2;
  }
  return result;
}

}  // namespace ehllapi
