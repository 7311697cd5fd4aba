// The keystroke strings of SENDKEY: ordinary characters stand for themselves, the escape
// character (default '@') followed by a code names a special key, "@A@x" and "@S@x" name
// the Alt and Shift keys, and a doubled escape is the escape character itself.
//
//   auto keys = parseKeystrokes("logon@T@E", '@');
//   // keys.valid; five characters, then Key::Tab, then Key::Enter
//   formatKeystroke(specialKey(Key::PF14), '@');   // KeyText{'M', "@e"}
//
// One table of mnemonics serves both directions; where two codes name one key, the first row
// is the one given back.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tn3270/keys.h"

namespace ehllapi {

using tn3270::Key;

struct Keystroke {
  bool isCharacter;
  char character;  // when isCharacter
  Key key;         // otherwise

  bool operator==(const Keystroke&) const = default;
};

inline Keystroke characterKey(char c) {
  return {true, c, Key::Enter};
}
inline Keystroke specialKey(Key k) {
  return {false, '\0', k};
}

struct KeystrokeParse {
  bool valid = true;
  std::size_t errorOffset = 0;  // where the first invalid mnemonic starts, when not valid
  std::vector<Keystroke> keys;
};

// Parses a whole keystroke string; nothing of an invalid string should be sent.
KeystrokeParse parseKeystrokes(std::string_view text, char escape);

// A key as GET_KEY gives it back, in the form SENDKEY takes: type 'A' and the character
// itself, or type 'M' and the mnemonic ("@E", "@A@Q", "@S@x"; the escape character doubled).
struct KeyText {
  char type;
  std::string text;
  bool operator==(const KeyText&) const = default;
};
// Nothing for a key no mnemonic names.
std::optional<KeyText> formatKeystroke(const Keystroke& key, char escape);

}  // namespace ehllapi
