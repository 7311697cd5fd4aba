// The terminal's keys: which key (alone, or after the prefix key) does what. One table; the
// key reader, the help screen and the manual page all follow it.
//
//   KeyReader keys(settings.keys);
//   Action a = keys.read(KeyInput{true, KEY_F(3)});   // Action{ActionKind::Host, Key::PF3}
//   a = keys.read(KeyInput{false, 0x01});             // Ctrl-a: ActionKind::Prefix
//   a = keys.read(KeyInput{true, KEY_F(1)});          // after the prefix: PF13
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tn3270/keys.h"

namespace term {

// One key as curses reads it: a character, or a function key code (KEY_F(1), KEY_LEFT ...).
struct KeyInput {
  bool function = false;
  uint32_t code = 0;
};

enum class ActionKind : uint8_t {
  None,         // a key with no meaning (refused with the bell)
  Type,         // type the character
  Host,         // a 3270 key for the session
  Prefix,       // the next key is read with the prefix
  Help,         // show the key help screen
  Redraw,       // draw the whole terminal again
  WriteScreen,  // append the screen as text to a file
  Quit,         // end the terminal; a shared session runs on
  Close,        // close the session, for every terminal and program
  TakeOver,     // take the keyboard from the programs of a shared session
  HandBack,     // give it back to them
};

struct Action {
  ActionKind kind = ActionKind::None;
  tn3270::Key key = tn3270::Key::Enter;  // for Host
  char32_t character = 0;                // for Type

  bool operator==(const Action&) const = default;
};

// One row of the key table.
struct KeyBinding {
  bool prefixed;      // only after the prefix key
  KeyInput input;     // the key
  const char* label;  // how the help screen names the key ("F1", "^c", "End")
  Action action;
  const char* meaning;  // what it does, for the help screen
};

// The table a terminal has when term.conf changes nothing.
std::span<const KeyBinding> keyBindings();
std::vector<KeyBinding> defaultKeyBindings();

// A character that is typed as itself: none of the C0 and C1 control characters nor DEL.
bool typable(uint32_t code);

// The prefix key as the status line names it.
inline constexpr const char* kPrefixLabel = "^a";

// Turns keys into actions, keeping the prefix state between keys.
class KeyReader {
 public:
  // The table is not owned; it outlives the reader.
  explicit KeyReader(std::span<const KeyBinding> table = keyBindings()) : table_(table) {}
  Action read(KeyInput input);
  bool prefixPending() const { return prefixed_; }

 private:
  std::span<const KeyBinding> table_;
  bool prefixed_ = false;
};

}  // namespace term
