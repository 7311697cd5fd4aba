// The keys of a 3270 keyboard that the engine knows: the attention (AID) keys that send the
// screen to the host, the out-of-band keys (Attn, SysReq), and the local editing keys.
#pragma once

#include <cstdint>
#include <optional>

namespace tn3270 {

// The agent's messages carry a key as its number here: a key added anywhere but at the end
// changes the numbers after it, and with them the agent's protocol version.
enum class Key : uint8_t {
  // AID keys: each sends an inbound record and locks the keyboard until the host restores it.
  Enter,
  Clear,
  PF1,
  PF2,
  PF3,
  PF4,
  PF5,
  PF6,
  PF7,
  PF8,
  PF9,
  PF10,
  PF11,
  PF12,
  PF13,
  PF14,
  PF15,
  PF16,
  PF17,
  PF18,
  PF19,
  PF20,
  PF21,
  PF22,
  PF23,
  PF24,
  PA1,
  PA2,
  PA3,
  CursorSelect,  // an AID (selector pen) only on a detectable field; else an operator error
  // Out of band: Telnet IP / AO in TN3270E; Attn is IAC BREAK in classic TN3270, SysReq a
  // test-request read there.
  Attn,
  SysReq,
  // Keyboard state.
  Reset,         // clears an operator error and insert mode; never a host lock
  Insert,        // insert mode on
  InsertToggle,  // insert mode on/off
  // Cursor movement.
  Tab,
  BackTab,
  Home,
  NewLine,
  End,
  Left,
  Right,
  Up,
  Down,
  LeftFast,
  RightFast,
  UpFast,
  DownFast,  // two positions at a time
  WordTabForward,
  WordTabBackward,
  // Editing.
  Backspace,             // cursor left, no deletion (3270 behaviour)
  DestructiveBackspace,  // cursor left and delete the character there
  Delete,
  WordDelete,
  EraseEof,
  EraseEol,
  EraseInput,
  EraseField,  // the whole field under the cursor, which goes to the field's start
  FieldExit,   // erase to the end of the field, then to the next input field
  Dup,
  FieldMark,
  // Local functions with nothing to do in an emulator without a window; accepted, no effect.
  AltCursor,
  Jump,
  Print,
  PrintScreen,
  DeviceCancel,
  ReverseVideo,
  Underscore,
  ResetReverseVideo,
  ResetHostColors,
  ColorRed,
  ColorPink,
  ColorGreen,
  ColorYellow,
  ColorBlue,
  ColorTurquoise,
  ColorWhite,
};

// The AID byte of an AID key (Enter 7D, PF1 F1, ...), or nothing for another key.
std::optional<uint8_t> aidOf(Key key);

// A short name for traces and messages ("Enter", "PF12", "EraseEof").
const char* keyName(Key key);

}  // namespace tn3270
