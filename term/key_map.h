// The terminal's keys: which key (alone, or after the prefix key) does what. One table; the
// key reader, the help screen, term.conf and the manual page all follow it.
//
//   KeyReader keys(settings.keys);
//   Action a = keys.read(KeyInput{true, KEY_F(3)});   // Action{ActionKind::Host, Key::PF3}
//   a = keys.read(KeyInput{false, 0x01});             // Ctrl-a: ActionKind::Prefix
//   a = keys.read(KeyInput{true, KEY_F(1)});          // after the prefix: PF13
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tn3270/keys.h"

namespace term {

// One key as curses reads it: a character, or a function key code (KEY_F(1), KEY_LEFT ...).
struct KeyInput {
  bool function = false;
  uint32_t code = 0;

  bool operator==(const KeyInput&) const = default;
};

enum class ActionKind : uint8_t {
  None,           // a key with no meaning (refused with the bell)
  Type,           // type the character
  Host,           // a 3270 key for the session
  Prefix,         // the next key is read with the prefix
  Help,           // show the key help screen
  Redraw,         // draw the whole terminal again
  WriteScreen,    // append the screen as text to a file (asking for its name)
  Quit,           // end the terminal; a shared session runs on
  Close,          // close the session, for every terminal and program
  TakeOver,       // take the keyboard from the programs of a shared session
  HandBack,       // give it back to them
  Reconnect,      // open the session again after its connection has ended
  ShowStatus,     // show the OIA and the status line a while where they have no row of their own
  PrintText,      // send the screen as text to the print system (lp)
  ScrollBack,     // show the screens the host wrote over, half a screen further back
  ScrollForward,  // half a screen nearer the live screen again
};

struct Action {
  ActionKind kind = ActionKind::None;
  tn3270::Key key = tn3270::Key::Enter;  // for Host
  char32_t character = 0;                // for Type

  bool operator==(const Action&) const = default;
};

// One row of the key table.
struct KeyBinding {
  bool prefixed;   // only after the prefix key
  KeyInput input;  // the key
  Action action;
  const char* meaning;  // what it does, for the help screen

  bool operator==(const KeyBinding&) const = default;
};

// The table a terminal has when term.conf changes nothing.
std::span<const KeyBinding> keyBindings();
std::vector<KeyBinding> defaultKeyBindings();

// A character that is typed as itself: none of the C0 and C1 control characters nor DEL.
bool typable(uint32_t code);

// The action of a name as term.conf writes it, in any case: a 3270 key by its name ("PF1",
// "EraseEof", tn3270::keyName), the terminal's own by theirs ("Help", "Quit"), "None" for no
// action. Nothing for another name.
std::optional<Action> actionNamed(std::string_view name);
// What the help screen says an action does: as the default table says, else its name.
const char* meaningOf(const Action& action);

// How the help screen and the status line name the prefix key ("^a"), and the first key of
// the table that has the action ("^a ?"); empty when no key has it.
std::string prefixKey(std::span<const KeyBinding> table);
std::string keyFor(std::span<const KeyBinding> table, const Action& action);
Action localAction(ActionKind kind);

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
