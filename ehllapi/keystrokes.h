// The keystroke strings of SENDKEY: ordinary characters stand for themselves, the escape
// character (default '@') followed by a code names a special key, "@A@x" and "@S@x" name
// the Alt and Shift keys, and a doubled escape is the escape character itself.
//
//   auto keys = parseKeystrokes("logon@T@E", '@');
//   // keys.valid; five characters, then Key::Tab, then Key::Enter
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ehllapi {

// The keys of a 3270 keyboard that a keystroke string can name.
enum class Key : std::uint8_t {
  Enter, Clear, PA1, PA2, PA3,
  PF1, PF2, PF3, PF4, PF5, PF6, PF7, PF8, PF9, PF10, PF11, PF12,
  PF13, PF14, PF15, PF16, PF17, PF18, PF19, PF20, PF21, PF22, PF23, PF24,
  Attention, SysReq, CursorSelect,
  Tab, BackTab, Home, NewLine, End,
  Left, Right, Up, Down, FastLeft, FastRight, FastUp, FastDown,
  WordTabForward, WordTabBackward,
  Backspace, DestructiveBackspace, Delete, WordDelete,
  EraseEof, EraseEol, EraseInput,
  Insert, InsertToggle, Reset, DeviceCancel,
  Dup, FieldMark,
  // Keys of the operator's workstation with nothing to do in a session of this layer.
  AlternateCursor, Jump, PrintLocal, PrintWorkstation, PrintPs,
  ColourRed, ColourPink, ColourGreen, ColourYellow, ColourBlue, ColourTurquoise, ColourWhite,
  ColourReset, ReverseVideo, Underscore, HighlightReset,
};

struct Keystroke {
  bool isCharacter;
  char character;  // when isCharacter
  Key key;         // otherwise

  bool operator==(const Keystroke&) const = default;
};

inline Keystroke characterKey(char c) { return {true, c, Key::Enter}; }
inline Keystroke specialKey(Key k) { return {false, '\0', k}; }

struct KeystrokeParse {
  bool valid = true;
  std::size_t errorOffset = 0;  // where the first invalid mnemonic starts, when not valid
  std::vector<Keystroke> keys;
};

// Parses a whole keystroke string; nothing of an invalid string should be sent.
KeystrokeParse parseKeystrokes(std::string_view text, char escape);

}  // namespace ehllapi
