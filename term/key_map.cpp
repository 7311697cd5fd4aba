#include "term/key_map.h"

#include <curses.h>

#include <array>
#include <iterator>

namespace term {

namespace {

using tn3270::Key;

constexpr KeyInput fn(int code) {
  return KeyInput{true, static_cast<uint32_t>(code)};
}
constexpr KeyInput ch(char32_t c) {
  return KeyInput{false, static_cast<uint32_t>(c)};
}
constexpr KeyInput ctrl(char letter) {
  return KeyInput{false, static_cast<uint32_t>(letter - 'a' + 1)};
}
constexpr Action host(Key key) {
  return Action{ActionKind::Host, key, 0};
}
constexpr Action local(ActionKind kind) {
  return Action{kind, Key::Enter, 0};
}

constexpr uint32_t kEscape = 0x1B;

// The keys of c3270's default map where it has one; the prefix key (Ctrl-a, or Esc, which is
// also what a terminal sends for Alt with a key) reaches the rest.
constexpr KeyBinding kBindings[] = {
    {false, fn(KEY_F(1)), "F1", host(Key::PF1), "PF1"},
    {false, fn(KEY_F(2)), "F2", host(Key::PF2), "PF2"},
    {false, fn(KEY_F(3)), "F3", host(Key::PF3), "PF3"},
    {false, fn(KEY_F(4)), "F4", host(Key::PF4), "PF4"},
    {false, fn(KEY_F(5)), "F5", host(Key::PF5), "PF5"},
    {false, fn(KEY_F(6)), "F6", host(Key::PF6), "PF6"},
    {false, fn(KEY_F(7)), "F7", host(Key::PF7), "PF7"},
    {false, fn(KEY_F(8)), "F8", host(Key::PF8), "PF8"},
    {false, fn(KEY_F(9)), "F9", host(Key::PF9), "PF9"},
    {false, fn(KEY_F(10)), "F10", host(Key::PF10), "PF10"},
    {false, fn(KEY_F(11)), "F11", host(Key::PF11), "PF11"},
    {false, fn(KEY_F(12)), "F12", host(Key::PF12), "PF12"},
    {true, fn(KEY_F(1)), "F1", host(Key::PF13), "PF13"},
    {true, fn(KEY_F(2)), "F2", host(Key::PF14), "PF14"},
    {true, fn(KEY_F(3)), "F3", host(Key::PF15), "PF15"},
    {true, fn(KEY_F(4)), "F4", host(Key::PF16), "PF16"},
    {true, fn(KEY_F(5)), "F5", host(Key::PF17), "PF17"},
    {true, fn(KEY_F(6)), "F6", host(Key::PF18), "PF18"},
    {true, fn(KEY_F(7)), "F7", host(Key::PF19), "PF19"},
    {true, fn(KEY_F(8)), "F8", host(Key::PF20), "PF20"},
    {true, fn(KEY_F(9)), "F9", host(Key::PF21), "PF21"},
    {true, fn(KEY_F(10)), "F10", host(Key::PF22), "PF22"},
    {true, fn(KEY_F(11)), "F11", host(Key::PF23), "PF23"},
    {true, fn(KEY_F(12)), "F12", host(Key::PF24), "PF24"},
    // Shift-F1 ... Shift-F12, where the terminal reports them as F13 ... F24.
    {false, fn(KEY_F(13)), "S-F1", host(Key::PF13), "PF13"},
    {false, fn(KEY_F(14)), "S-F2", host(Key::PF14), "PF14"},
    {false, fn(KEY_F(15)), "S-F3", host(Key::PF15), "PF15"},
    {false, fn(KEY_F(16)), "S-F4", host(Key::PF16), "PF16"},
    {false, fn(KEY_F(17)), "S-F5", host(Key::PF17), "PF17"},
    {false, fn(KEY_F(18)), "S-F6", host(Key::PF18), "PF18"},
    {false, fn(KEY_F(19)), "S-F7", host(Key::PF19), "PF19"},
    {false, fn(KEY_F(20)), "S-F8", host(Key::PF20), "PF20"},
    {false, fn(KEY_F(21)), "S-F9", host(Key::PF21), "PF21"},
    {false, fn(KEY_F(22)), "S-F10", host(Key::PF22), "PF22"},
    {false, fn(KEY_F(23)), "S-F11", host(Key::PF23), "PF23"},
    {false, fn(KEY_F(24)), "S-F12", host(Key::PF24), "PF24"},
    {false, fn(KEY_PPAGE), "PgUp", host(Key::PF7), "PF7 (page back)"},
    {false, fn(KEY_NPAGE), "PgDn", host(Key::PF8), "PF8 (page forward)"},
    {true, ch(U'1'), "1", host(Key::PA1), "PA1"},
    {true, ch(U'2'), "2", host(Key::PA2), "PA2"},
    {true, ch(U'3'), "3", host(Key::PA3), "PA3"},
    {false, ch(U'\r'), "Enter", host(Key::Enter), "Enter"},
    {false, fn(KEY_ENTER), "KP-Enter", host(Key::Enter), "Enter"},
    {false, ctrl('c'), "^c", host(Key::Clear), "Clear"},
    {true, ch(U'c'), "c", host(Key::Clear), "Clear"},
    {true, ch(U'a'), "a", host(Key::Attn), "Attn"},
    {true, ch(U's'), "s", host(Key::SysReq), "SysReq"},
    {false, ctrl('r'), "^r", host(Key::Reset), "Reset"},
    {true, ch(U'r'), "r", host(Key::Reset), "Reset"},
    {true, fn(KEY_END), "End", host(Key::EraseEof), "Erase EOF"},
    {true, ch(U'e'), "e", host(Key::EraseEof), "Erase EOF"},
    {true, fn(KEY_DC), "Delete", host(Key::EraseInput), "Erase Input"},
    {true, ch(U'i'), "i", host(Key::EraseInput), "Erase Input"},
    {false, fn(KEY_IC), "Insert", host(Key::InsertToggle), "insert mode on/off"},
    {true, ch(U'n'), "n", host(Key::InsertToggle), "insert mode on/off"},
    {false, ch(U'\t'), "Tab", host(Key::Tab), "next input field"},
    {false, fn(KEY_BTAB), "S-Tab", host(Key::BackTab), "previous input field"},
    {false, fn(KEY_HOME), "Home", host(Key::Home), "first input field"},
    {false, fn(KEY_END), "End", host(Key::End), "end of the field's text"},
    {false, ctrl('j'), "^j", host(Key::NewLine), "New Line"},
    {true, ch(U'd'), "d", host(Key::Dup), "Dup"},
    {true, ch(U'f'), "f", host(Key::FieldMark), "Field Mark"},
    {false, fn(KEY_LEFT), "Left", host(Key::Left), "cursor left"},
    {false, fn(KEY_RIGHT), "Right", host(Key::Right), "cursor right"},
    {false, fn(KEY_UP), "Up", host(Key::Up), "cursor up"},
    {false, fn(KEY_DOWN), "Down", host(Key::Down), "cursor down"},
    {false, fn(KEY_BACKSPACE), "Backspace", host(Key::Backspace), "cursor left"},
    {false, ch(0x7F), "Backspace", host(Key::Backspace), "cursor left"},
    {false, ch(0x08), "^h", host(Key::Backspace), "cursor left"},
    {false, fn(KEY_DC), "Delete", host(Key::Delete), "delete a character"},
    {false, ctrl('a'), "^a", local(ActionKind::Prefix), "prefix key for the next key"},
    {false, ch(kEscape), "Esc", local(ActionKind::Prefix), "prefix key for the next key"},
    {true, ch(U'?'), "?", local(ActionKind::Help), "this help"},
    {true, ch(U'h'), "h", local(ActionKind::Help), "this help"},
    {false, ctrl('l'), "^l", local(ActionKind::Redraw), "draw the terminal again"},
    {true, ch(U'w'), "w", local(ActionKind::WriteScreen),
     "append the screen as text to talvor-screen.txt"},
    {true, ch(U'q'), "q", local(ActionKind::Quit), "quit (a shared session runs on)"},
    {true, ch(U'x'), "x", local(ActionKind::Close), "close the session and quit"},
    {true, ch(U't'), "t", local(ActionKind::TakeOver), "take over from programs"},
    {true, ch(U'g'), "g", local(ActionKind::HandBack), "hand back to programs"},
};

bool same(KeyInput a, KeyInput b) {
  return a.function == b.function && a.code == b.code;
}

}  // namespace

std::span<const KeyBinding> keyBindings() {
  return kBindings;
}

std::vector<KeyBinding> defaultKeyBindings() {
  return {std::begin(kBindings), std::end(kBindings)};
}

bool typable(uint32_t code) {
  return code >= 0x20 && code != 0x7F && !(code >= 0x80 && code < 0xA0);
}

Action KeyReader::read(KeyInput input) {
  bool prefixed = prefixed_;
  prefixed_ = false;
  for (const KeyBinding& b : table_) {
    if (b.prefixed != prefixed || !same(b.input, input)) continue;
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
