#include "term/key_map.h"

#include <curses.h>
#include <strings.h>

#include <iterator>

#include "term/key_names.h"

namespace term {

namespace {

using tn3270::Key;

// The function flag is needed because curses key codes overlap Unicode: KEY_DOWN is 0x102 in
// ncurses, which as a character would be U+0102.
constexpr KeyInput fn(int code) {
  return KeyInput{true, static_cast<uint32_t>(code)};
}
// Characters are matched by exact code, so case counts: after the prefix 'q' quits, while 'Q' has
// no row.
constexpr KeyInput ch(char32_t c) {
  return KeyInput{false, static_cast<uint32_t>(c)};
}
// Takes a lowercase ASCII letter and gives its control code: 'a' becomes 1, 'c' 3 and 'l' 12.
// Other characters would give a wrong code.
constexpr KeyInput ctrl(char letter) {
  return KeyInput{false, static_cast<uint32_t>(letter - 'a' + 1)};
}
// The character stays 0, since it has a meaning for ActionKind::Type alone.
constexpr Action host(Key key) {
  return Action{ActionKind::Host, key, 0};
}
// Key::Enter is a filler equal to the default in Action, not a key to send. Callers must look at
// the kind before they use the key.
constexpr Action local(ActionKind kind) {
  return Action{kind, Key::Enter, 0};
}

// Named because the character has no printable form; its table row makes it a second prefix key
// beside Ctrl-a.
constexpr uint32_t kEscape = 0x1B;

// c3270's default map, where talvor-term has the function: its prefix key Ctrl-a with the
// same keys after it, ^c ^d ^f ^r ^u ^l, Backspace erasing to the left, Insert toggling
// insert mode and ^a i setting it, PgUp and PgDn scrolling over the screens the host wrote
// over. The rest are talvor-term's own; Esc is a second prefix
// (also what a terminal sends for Alt with a key).
constexpr KeyBinding kBindings[] = {
    {false, fn(KEY_F(1)), host(Key::PF1), "PF1"},
    {false, fn(KEY_F(2)), host(Key::PF2), "PF2"},
    {false, fn(KEY_F(3)), host(Key::PF3), "PF3"},
    {false, fn(KEY_F(4)), host(Key::PF4), "PF4"},
    {false, fn(KEY_F(5)), host(Key::PF5), "PF5"},
    {false, fn(KEY_F(6)), host(Key::PF6), "PF6"},
    {false, fn(KEY_F(7)), host(Key::PF7), "PF7"},
    {false, fn(KEY_F(8)), host(Key::PF8), "PF8"},
    {false, fn(KEY_F(9)), host(Key::PF9), "PF9"},
    {false, fn(KEY_F(10)), host(Key::PF10), "PF10"},
    {false, fn(KEY_F(11)), host(Key::PF11), "PF11"},
    {false, fn(KEY_F(12)), host(Key::PF12), "PF12"},
    {true, fn(KEY_F(1)), host(Key::PF13), "PF13"},
    {true, fn(KEY_F(2)), host(Key::PF14), "PF14"},
    {true, fn(KEY_F(3)), host(Key::PF15), "PF15"},
    {true, fn(KEY_F(4)), host(Key::PF16), "PF16"},
    {true, fn(KEY_F(5)), host(Key::PF17), "PF17"},
    {true, fn(KEY_F(6)), host(Key::PF18), "PF18"},
    {true, fn(KEY_F(7)), host(Key::PF19), "PF19"},
    {true, fn(KEY_F(8)), host(Key::PF20), "PF20"},
    {true, fn(KEY_F(9)), host(Key::PF21), "PF21"},
    {true, fn(KEY_F(10)), host(Key::PF22), "PF22"},
    {true, fn(KEY_F(11)), host(Key::PF23), "PF23"},
    {true, fn(KEY_F(12)), host(Key::PF24), "PF24"},
    // Shift-F1 ... Shift-F12, where the terminal reports them as F13 ... F24.
    {false, fn(KEY_F(13)), host(Key::PF13), "PF13"},
    {false, fn(KEY_F(14)), host(Key::PF14), "PF14"},
    {false, fn(KEY_F(15)), host(Key::PF15), "PF15"},
    {false, fn(KEY_F(16)), host(Key::PF16), "PF16"},
    {false, fn(KEY_F(17)), host(Key::PF17), "PF17"},
    {false, fn(KEY_F(18)), host(Key::PF18), "PF18"},
    {false, fn(KEY_F(19)), host(Key::PF19), "PF19"},
    {false, fn(KEY_F(20)), host(Key::PF20), "PF20"},
    {false, fn(KEY_F(21)), host(Key::PF21), "PF21"},
    {false, fn(KEY_F(22)), host(Key::PF22), "PF22"},
    {false, fn(KEY_F(23)), host(Key::PF23), "PF23"},
    {false, fn(KEY_F(24)), host(Key::PF24), "PF24"},
    {false, fn(KEY_PPAGE), local(ActionKind::ScrollBack), "scroll back over earlier screens"},
    {false, fn(KEY_NPAGE), local(ActionKind::ScrollForward), "scroll forward to the screen"},
    {true, ch(U'1'), host(Key::PA1), "PA1"},
    {true, ch(U'2'), host(Key::PA2), "PA2"},
    {true, ch(U'3'), host(Key::PA3), "PA3"},
    {false, ch(U'\r'), host(Key::Enter), "Enter"},
    {false, fn(KEY_ENTER), host(Key::Enter), "Enter"},
    {false, ctrl('c'), host(Key::Clear), "Clear"},
    {true, ch(U'c'), host(Key::Clear), "Clear"},
    {true, ch(U'a'), host(Key::Attn), "Attn"},
    {true, ch(U's'), host(Key::SysReq), "SysReq"},
    {false, ctrl('r'), host(Key::Reset), "Reset"},
    {true, ch(U'r'), host(Key::Reset), "Reset"},
    {true, fn(KEY_END), host(Key::EraseEof), "Erase EOF"},
    {true, ch(U'e'), host(Key::EraseEof), "Erase EOF"},
    {false, ctrl('u'), host(Key::EraseField), "erase the field"},
    {true, fn(KEY_DC), host(Key::EraseInput), "Erase Input"},
    {true, ch(U'u'), host(Key::EraseInput), "Erase Input"},
    {false, fn(KEY_IC), host(Key::InsertToggle), "insert mode on/off"},
    {true, ch(U'i'), host(Key::Insert), "insert mode on"},
    {false, ch(U'\t'), host(Key::Tab), "next input field"},
    {false, fn(KEY_BTAB), host(Key::BackTab), "previous input field"},
    {true, ch(U'\t'), host(Key::BackTab), "previous input field"},
    {false, fn(KEY_HOME), host(Key::Home), "first input field"},
    {false, fn(KEY_END), host(Key::End), "end of the field's text"},
    {false, ctrl('j'), host(Key::NewLine), "New Line"},
    {false, ctrl('d'), host(Key::Dup), "Dup"},
    {false, ctrl('f'), host(Key::FieldMark), "Field Mark"},
    {false, fn(KEY_LEFT), host(Key::Left), "cursor left"},
    {false, fn(KEY_RIGHT), host(Key::Right), "cursor right"},
    {false, fn(KEY_UP), host(Key::Up), "cursor up"},
    {false, fn(KEY_DOWN), host(Key::Down), "cursor down"},
    {false, fn(KEY_BACKSPACE), host(Key::DestructiveBackspace), "erase the character to the left"},
    {false, ch(0x7F), host(Key::DestructiveBackspace), "erase the character to the left"},
    {false, ch(0x08), host(Key::DestructiveBackspace), "erase the character to the left"},
    {false, fn(KEY_DC), host(Key::Delete), "delete a character"},
    {false, ctrl('a'), local(ActionKind::Prefix), "prefix key for the next key"},
    {false, ch(kEscape), local(ActionKind::Prefix), "prefix key for the next key"},
    {true, ch(U'?'), local(ActionKind::Help), "this help"},
    {true, ch(U'h'), local(ActionKind::Help), "this help"},
    {false, ctrl('l'), local(ActionKind::Redraw), "draw the terminal again"},
    {true, ch(U'l'), local(ActionKind::Redraw), "draw the terminal again"},
    {true, ch(U'w'), local(ActionKind::WriteScreen), "append the screen as text to a file"},
    {true, ch(U'q'), local(ActionKind::Quit), "quit (a shared session runs on)"},
    {true, ch(U'x'), local(ActionKind::Close), "close the session and quit"},
    {true, ch(U't'), local(ActionKind::TakeOver), "take over from programs"},
    {true, ch(U'g'), local(ActionKind::HandBack), "hand back to programs"},
    {true, ch(U'o'), local(ActionKind::Reconnect), "open the session again"},
    {true, ch(U'v'), local(ActionKind::ShowStatus), "show the OIA and status line a while"},
    {true, ch(U'p'), local(ActionKind::PrintText), "print the screen (lp)"},
};

// The terminal's own actions by the names term.conf gives them.
struct LocalName {
  ActionKind kind;
  const char* name;
};
constexpr LocalName kLocalNames[] = {
    {ActionKind::None, "None"},
    {ActionKind::Prefix, "Prefix"},
    {ActionKind::Help, "Help"},
    {ActionKind::Redraw, "Redraw"},
    {ActionKind::WriteScreen, "WriteScreen"},
    {ActionKind::Quit, "Quit"},
    {ActionKind::Close, "Close"},
    {ActionKind::TakeOver, "TakeOver"},
    {ActionKind::HandBack, "HandBack"},
    {ActionKind::Reconnect, "Reconnect"},
    {ActionKind::ShowStatus, "ShowStatus"},
    {ActionKind::PrintText, "PrintText"},
    {ActionKind::ScrollBack, "ScrollBack"},
    {ActionKind::ScrollForward, "ScrollForward"},
};

bool sameName(std::string_view a, const char* b) {
  return a.size() == std::char_traits<char>::length(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

}  // namespace

// The span refers to a constant with static storage, so it stays valid for the whole run. Callers
// see the rows in table order.
std::span<const KeyBinding> keyBindings() {
  return kBindings;
}

std::vector<KeyBinding> defaultKeyBindings() {
  return {std::begin(kBindings), std::end(kBindings)};
}

bool typable(uint32_t code) {
  return code >= 0x20 && code != 0x7F && !(code >= 0x80 && code < 0xA0);
}

Action localAction(ActionKind kind) {
  return local(kind);
}

std::optional<Action> actionNamed(std::string_view name) {
  for (const LocalName& l : kLocalNames) {
    if (sameName(name, l.name)) return local(l.kind);
  }
  for (int k = 0; k <= static_cast<int>(Key::ColorWhite); ++k) {
    const auto key = static_cast<Key>(k);
    if (sameName(name, tn3270::keyName(key))) return host(key);
  }
  return std::nullopt;
}

const char* meaningOf(const Action& action) {
  for (const KeyBinding& b : kBindings) {
    if (b.action == action) return b.meaning;
  }
  if (action.kind == ActionKind::Host) return tn3270::keyName(action.key);
  for (const LocalName& l : kLocalNames) {
    if (l.kind == action.kind) return l.name;
  }
  return "";
}

std::string prefixKey(std::span<const KeyBinding> table) {
  for (const KeyBinding& b : table) {
    if (!b.prefixed && b.action.kind == ActionKind::Prefix) return keyLabel(b.input);
  }
  return "";
}

std::string keyFor(std::span<const KeyBinding> table, const Action& action) {
  const std::string prefix = prefixKey(table);
  for (const KeyBinding& b : table) {
    if (b.action != action || (b.prefixed && prefix.empty())) continue;
    return b.prefixed ? prefix + " " + keyLabel(b.input) : keyLabel(b.input);
  }
  return "";
}

Action KeyReader::read(KeyInput input) {
  bool prefixed = prefixed_;
  prefixed_ = false;
  for (const KeyBinding& b : table_) {
    if (b.prefixed != prefixed || b.input != input) continue;
    if (b.action.kind == ActionKind::Prefix) prefixed_ = true;
    return b.action;
  }
  // After the prefix, a key with no prefixed meaning (the prefix again, too) only cancels it.
  if (prefixed) return {};
  if (!input.function && typable(input.code))
    return Action{ActionKind::Type, tn3270::Key::Enter, static_cast<char32_t>(input.code)};
  return {};
}

}  // namespace term
