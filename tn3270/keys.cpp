#include "tn3270/keys.h"

#include <array>

namespace tn3270 {

namespace {

struct KeyRow {
  Key key;
  const char* name;
  // An int rather than a byte, so that -1 stays apart from the values 00 to FF. The codes are
  // listed one by one because they do not run in sequence: PF9 is F9 but PF10 is 7A, and PF21 is
  // C9 but PF22 is 4A.
  int aid;  // -1: not an AID key
};

// One row per key, in the order of the enumeration.
constexpr std::array kKeys{
    KeyRow{Key::Enter, "Enter", 0x7D},
    KeyRow{Key::Clear, "Clear", 0x6D},
    KeyRow{Key::PF1, "PF1", 0xF1},
    KeyRow{Key::PF2, "PF2", 0xF2},
    KeyRow{Key::PF3, "PF3", 0xF3},
    KeyRow{Key::PF4, "PF4", 0xF4},
    KeyRow{Key::PF5, "PF5", 0xF5},
    KeyRow{Key::PF6, "PF6", 0xF6},
    KeyRow{Key::PF7, "PF7", 0xF7},
    KeyRow{Key::PF8, "PF8", 0xF8},
    KeyRow{Key::PF9, "PF9", 0xF9},
    KeyRow{Key::PF10, "PF10", 0x7A},
    KeyRow{Key::PF11, "PF11", 0x7B},
    KeyRow{Key::PF12, "PF12", 0x7C},
    KeyRow{Key::PF13, "PF13", 0xC1},
    KeyRow{Key::PF14, "PF14", 0xC2},
    KeyRow{Key::PF15, "PF15", 0xC3},
    KeyRow{Key::PF16, "PF16", 0xC4},
    KeyRow{Key::PF17, "PF17", 0xC5},
    KeyRow{Key::PF18, "PF18", 0xC6},
    KeyRow{Key::PF19, "PF19", 0xC7},
    KeyRow{Key::PF20, "PF20", 0xC8},
    KeyRow{Key::PF21, "PF21", 0xC9},
    KeyRow{Key::PF22, "PF22", 0x4A},
    KeyRow{Key::PF23, "PF23", 0x4B},
    KeyRow{Key::PF24, "PF24", 0x4C},
    KeyRow{Key::PA1, "PA1", 0x6C},
    KeyRow{Key::PA2, "PA2", 0x6E},
    KeyRow{Key::PA3, "PA3", 0x6B},
    KeyRow{Key::CursorSelect, "CursorSelect", 0x7E},
    KeyRow{Key::Attn, "Attn", -1},
    KeyRow{Key::SysReq, "SysReq", -1},
    KeyRow{Key::Reset, "Reset", -1},
    KeyRow{Key::Insert, "Insert", -1},
    KeyRow{Key::InsertToggle, "InsertToggle", -1},
    KeyRow{Key::Tab, "Tab", -1},
    KeyRow{Key::BackTab, "BackTab", -1},
    KeyRow{Key::Home, "Home", -1},
    KeyRow{Key::NewLine, "NewLine", -1},
    KeyRow{Key::End, "End", -1},
    KeyRow{Key::Left, "Left", -1},
    KeyRow{Key::Right, "Right", -1},
    KeyRow{Key::Up, "Up", -1},
    KeyRow{Key::Down, "Down", -1},
    KeyRow{Key::LeftFast, "LeftFast", -1},
    KeyRow{Key::RightFast, "RightFast", -1},
    KeyRow{Key::UpFast, "UpFast", -1},
    KeyRow{Key::DownFast, "DownFast", -1},
    KeyRow{Key::WordTabForward, "WordTabForward", -1},
    KeyRow{Key::WordTabBackward, "WordTabBackward", -1},
    KeyRow{Key::Backspace, "Backspace", -1},
    KeyRow{Key::DestructiveBackspace, "DestructiveBackspace", -1},
    KeyRow{Key::Delete, "Delete", -1},
    KeyRow{Key::WordDelete, "WordDelete", -1},
    KeyRow{Key::EraseEof, "EraseEof", -1},
    KeyRow{Key::EraseEol, "EraseEol", -1},
    KeyRow{Key::EraseInput, "EraseInput", -1},
    KeyRow{Key::EraseField, "EraseField", -1},
    KeyRow{Key::FieldExit, "FieldExit", -1},
    KeyRow{Key::Dup, "Dup", -1},
    KeyRow{Key::FieldMark, "FieldMark", -1},
    KeyRow{Key::AltCursor, "AltCursor", -1},
    KeyRow{Key::Jump, "Jump", -1},
    KeyRow{Key::Print, "Print", -1},
    KeyRow{Key::PrintScreen, "PrintScreen", -1},
    KeyRow{Key::DeviceCancel, "DeviceCancel", -1},
    KeyRow{Key::ReverseVideo, "ReverseVideo", -1},
    KeyRow{Key::Underscore, "Underscore", -1},
    KeyRow{Key::ResetReverseVideo, "ResetReverseVideo", -1},
    KeyRow{Key::ResetHostColors, "ResetHostColors", -1},
    KeyRow{Key::ColorRed, "ColorRed", -1},
    KeyRow{Key::ColorPink, "ColorPink", -1},
    KeyRow{Key::ColorGreen, "ColorGreen", -1},
    KeyRow{Key::ColorYellow, "ColorYellow", -1},
    KeyRow{Key::ColorBlue, "ColorBlue", -1},
    KeyRow{Key::ColorTurquoise, "ColorTurquoise", -1},
    KeyRow{Key::ColorWhite, "ColorWhite", -1},
};

// Compares each row's key with its index. If a key is added in the middle of the enumeration
// without a row, the keys after it move up by one and the first such row no longer matches.
constexpr bool rowsFollowTheEnumeration() {
  for (size_t i = 0; i < kKeys.size(); ++i) {
    if (static_cast<size_t>(kKeys[i].key) != i) return false;
  }
  // Catches rows missing at the end, which the loop cannot notice. ColorWhite stands for the last
  // enumerator here, so a key added after it must take its place in this line as well as get a
  // row.
  return kKeys.size() == static_cast<size_t>(Key::ColorWhite) + 1;
}
static_assert(rowsFollowTheEnumeration(), "one row per key, in enumeration order");

// The key must be a real enumerator, since its value is used as the index with no range check.
const KeyRow& rowOf(Key key) {
  return kKeys[static_cast<size_t>(key)];
}

}  // namespace

std::optional<uint8_t> aidOf(Key key) {
  int aid = rowOf(key).aid;
  // An empty result is how pressKey tells local keys from AID keys: Tab gives nothing, while PF10
  // gives 7A.
  if (aid < 0) return std::nullopt;
  return static_cast<uint8_t>(aid);
}

const char* keyName(Key key) {
  // Points at a string literal, so it stays valid for the whole run and the caller must not free
  // it.
  return rowOf(key).name;
}

}  // namespace tn3270
