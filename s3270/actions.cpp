#include "s3270/actions.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <thread>

#include "s3270/keysyms.h"
#include "s3270/print_text_action.h"
#include "s3270/query_action.h"
#include "s3270/screen_read_action.h"
#include "s3270/script_action.h"
#include "s3270/set_action.h"
#include "s3270/snap_action.h"
#include "s3270/string_escapes.h"
#include "s3270/transfer_action.h"
#include "s3270/wait_action.h"

namespace s3270 {

namespace {

using tn3270::InputStatus;
using tn3270::Key;

void fail(Reply& reply, std::string text) {
  reply.data.push_back(std::move(text));
  reply.ok = false;
}

// A number argument read as s3270 reads it: leading digits, 0 without any; clamped to int.
int numberArg(const std::string& arg) {
  long long value = std::strtoll(arg.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool argCount(const Action& a, size_t n, Reply& reply) {
  if (a.args.size() == n) return true;
  fail(reply, a.name + "() requires " + std::to_string(n) + (n == 1 ? " argument" : " arguments"));
  return false;
}

// What a refused key answers.
void refused(InputStatus status, Reply& reply) {
  if (status == InputStatus::NotConnected) return fail(reply, "Not connected");
  fail(reply, "Keyboard locked");
}

// Types text; a character refused by the field rules is an operator error, which s3270
// reports after saying that it locked the keyboard (when it was not locked already).
void typeText(HostLink& s, const std::string& text, Reply& reply) {
  bool wasInError = s.header().lock == tn3270::Lock::OperatorError;
  InputStatus status = s.type(text);
  if (status == InputStatus::Ok) return;
  if (status == InputStatus::Inhibited && s.header().lock == tn3270::Lock::OperatorError) {
    if (!wasInError) reply.data.push_back("Keyboard locked");
    return fail(reply, "Operator error");
  }
  refused(status, reply);
}

// Keys pressed while no host is connected do nothing, and answer ok as s3270's do. A standing
// operator error is reset first: a script has no operator to press Reset.
void press(Emulator& em, Key key, Reply& reply) {
  HostLink* s = em.session();
  if (s == nullptr || !em.connected()) return;
  if (s->header().lock == tn3270::Lock::OperatorError) s->press(Key::Reset);
  InputStatus status = s->press(key);
  if (status != InputStatus::Ok) return refused(status, reply);
  if (!tn3270::aidOf(key)) return;
  // As in s3270, an AID key's action ends when the host gives the keyboard back (or the
  // connection ends).
  s->waitUntilUnlocked(std::chrono::hours(24 * 365));
}

void keyAction(Emulator& em, const Action& a, Reply& reply, Key key) {
  if (argCount(a, 0, reply)) press(em, key, reply);
}

// PF(n) and PA(n).
void numberedKey(Emulator& em, const Action& a, Reply& reply, Key first, int last) {
  if (!argCount(a, 1, reply)) return;
  const std::string& arg = a.args[0];
  char* end = nullptr;
  long n = std::strtol(arg.c_str(), &end, 10);
  if (arg.empty() || *end != '\0' || n < 1 || n > last)
    return fail(reply, a.name + "(): Invalid argument '" + arg + "'");
  press(em, static_cast<Key>(static_cast<int>(first) + n - 1), reply);
}

// DeleteWord as s3270 has it: the word before the cursor and the blanks between them go, the
// field closes up, and the cursor moves to where the word began.
void deleteWordAction(Emulator& em, const Action& a, Reply& reply) {
  if (!argCount(a, 0, reply)) return;
  std::optional<tn3270::Snapshot> shot = em.snapshot();
  if (!shot || !em.connected()) return;
  const tn3270::Screen& screen = shot->screen;
  uint16_t cursor = screen.cursor();
  if (!screen.isInputPosition(cursor)) return press(em, Key::WordDelete, reply);
  auto blank = [&](uint16_t at) {
    uint8_t c = screen.cell(at).value;
    return c == 0 || c == 0x40;
  };
  uint16_t start = cursor;
  while (screen.isInputPosition(screen.previous(start)) && start != screen.next(cursor) &&
         blank(screen.previous(start)))
    start = screen.previous(start);
  while (screen.isInputPosition(screen.previous(start)) && start != screen.next(cursor) &&
         !blank(screen.previous(start)))
    start = screen.previous(start);
  if (start == cursor) return;
  em.session()->moveCursor(start);
  for (uint16_t at = start; at != cursor && reply.ok; at = screen.next(at))
    press(em, Key::Delete, reply);
}

// Key(name, ...) types each named character in turn, up to a name it does not know.
// Characters below a blank and those the code page
// lacks type nothing, as in s3270. A refused character answers "Keyboard locked"; so does one
// typed while an operator error stands, where s3270 answers ok and drops it.
void keyNameAction(Emulator& em, const Action& a, Reply& reply) {
  for (const std::string& arg : a.args) {
    KeyName key = parseKeyName(arg);
    if (!key.known) return fail(reply, "Key(): Nonexistent or invalid name: " + arg);
    HostLink* s = em.session();
    if (s == nullptr || !em.connected()) continue;
    std::optional<uint8_t> local = s->snapshot().codePage->localOf(key.character);
    if (key.character < 0x20 || !local) continue;
    const char text[] = {static_cast<char>(*local), '\0'};
    if (s->header().lock == tn3270::Lock::OperatorError || s->type(text) != InputStatus::Ok)
      return fail(reply, "Keyboard locked");
  }
}

void connectAction(Emulator& em, const Action& a, Reply& reply) {
  if (!argCount(a, 1, reply)) return;
  if (em.connected()) return fail(reply, "Already connected");
  std::string error;
  bool syntax = false;
  std::optional<HostName> name = parseHostName(a.args[0], em.defaultPort(), &error, &syntax);
  if (name && em.connect(*name, &error)) return;
  if (syntax) return fail(reply, error);
  fail(reply, "Connection failed:");
  reply.data.push_back(error);
}

void disconnectAction(Emulator& em, const Action& a, Reply& reply) {
  if (argCount(a, 0, reply)) em.disconnect();
}

// The answer shows the session as it was; the program ends the session after answering.
void quitAction(Emulator&, const Action&, Reply& reply) {
  reply.quit = true;
}

// Types the String's text and keys; true when one of them was an AID key.
bool typeString(Emulator& em, const Action& a, Reply& reply) {
  HostLink* s = em.session();
  bool sent = false;
  for (const std::string& arg : a.args) {
    StringSteps parsed = parseStringText(arg);
    for (const StringStep& step : parsed.steps) {
      if (s == nullptr || !em.connected()) {
        fail(reply, "Canceled");
        return sent;
      }
      if (step.isKey) {
        sent = sent || tn3270::aidOf(step.key);
        press(em, step.key, reply);
        if (!reply.ok) return sent;
        continue;
      }
      typeText(*s, step.text, reply);
      if (!reply.ok) return sent;
    }
    if (!parsed.error.empty()) {
      fail(reply, parsed.error);
      return sent;
    }
  }
  return sent;
}

// As in s3270, a String leaves the cursor no further left than the column it began in, on the
// row where its typing ended, whatever wrapped it there (autoskip, a Tab, a Backspace), and
// whether it ended well or not; unless it sent the screen with an AID key.
void stringAction(Emulator& em, const Action& a, Reply& reply) {
  std::optional<tn3270::Snapshot> before = em.snapshot();
  bool sent = typeString(em, a, reply);
  std::optional<tn3270::Snapshot> after = em.snapshot();
  if (sent || !before || !after || !em.connected()) return;
  const tn3270::Screen& screen = after->screen;
  if (screen.cols() != before->screen.cols() || screen.cols() == 0) return;
  unsigned startCol = before->screen.cursor() % screen.cols();
  unsigned cursor = screen.cursor();
  if (cursor % screen.cols() < startCol)
    em.session()->moveCursor(static_cast<uint16_t>(cursor - cursor % screen.cols() + startCol));
}

// MoveCursor counts rows and columns from 0, MoveCursor1 from 1; a lone offset counts from 0
// in both, as in s3270.
void moveCursorFrom(Emulator& em, const Action& a, Reply& reply, int origin) {
  if (a.args.size() != 1 && a.args.size() != 2)
    return fail(reply, a.name + "() requires 1 or 2 arguments");
  std::optional<tn3270::Snapshot> shot = em.snapshot();
  if (!shot || !em.connected()) return;
  // As in s3270, the cursor stays put while an operator error holds the keyboard.
  if (shot->oia.lock == tn3270::Lock::OperatorError) return;
  int rows = shot->screen.rows(), cols = shot->screen.cols();
  int address;
  if (a.args.size() == 1) {
    address = numberArg(a.args[0]) % (rows * cols);
    if (address < 0) address += rows * cols;
  } else {
    int row = std::clamp(numberArg(a.args[0]) - origin, 0, rows - 1);
    int col = std::clamp(numberArg(a.args[1]) - origin, 0, cols - 1);
    address = row * cols + col;
  }
  em.session()->moveCursor(static_cast<uint16_t>(address));
}

// Bell rings nothing here: it says so, as s3270 does.
void bellAction(Emulator&, const Action& a, Reply& reply) {
  if (argCount(a, 0, reply)) reply.data.push_back("(ding)");
}

// Help names every action (s3270 4.1 has none; c3270's shows its own help text).
void helpAction(Emulator&, const Action& a, Reply& reply) {
  if (!argCount(a, 0, reply)) return;
  for (const std::string& name : actionNames()) reply.data.push_back(name + "()");
}

// Info shows its text to an operator; a script has none, so it only checks its argument.
void infoAction(Emulator&, const Action& a, Reply& reply) {
  argCount(a, 1, reply);
}

// Pause waits as long as s3270's unlock delay, 350 ms.
void pauseAction(Emulator&, const Action& a, Reply& reply) {
  if (argCount(a, 0, reply)) std::this_thread::sleep_for(std::chrono::milliseconds(350));
}

struct ActionEntry {
  const char* name;
  void (*run)(Emulator&, const Action&, Reply&);
};

// Every action talvor-s3270 knows; names match without regard to case.
constexpr ActionEntry kActions[] = {
    {"Ascii", [](Emulator& e, const Action& a,
                 Reply& r) { screenReadAction(e, a, 0, ScreenCoding::Ascii, r); }},
    {"Ascii1", [](Emulator& e, const Action& a,
                  Reply& r) { screenReadAction(e, a, 1, ScreenCoding::Ascii, r); }},
    {"AsciiField",
     [](Emulator& e, const Action& a, Reply& r) { fieldReadAction(e, a, ScreenCoding::Ascii, r); }},
    {"Attn", [](Emulator& e, const Action& a, Reply& r) { keyAction(e, a, r, Key::Attn); }},
    {"BackSpace",
     [](Emulator& e, const Action& a, Reply& r) { keyAction(e, a, r, Key::Backspace); }},
    {"BackTab", [](Emulator& e, const Action& a, Reply& r) { keyAction(e, a, r, Key::BackTab); }},
    {"Bell", bellAction},
    {"Clear", [](Emulator& e, const Action& a, Reply& r) { keyAction(e, a, r, Key::Clear); }},
    {"Connect", connectAction},
    {"Delete", [](Emulator& e, const Action& a, Reply& r) { keyAction(e, a, r, Key::Delete); }},
    {"DeleteField",
     [](Emulator& e, const Action& a, Reply& r) { keyAction(e, a, r, Key::EraseField); }},
    {"DeleteWord", deleteWordAction},
    {"Disconnect", disconnectAction},
    {"Down", [](Emulator& e, const Action& a, Reply& r) { keyAction(e, a, r, Key::Down); }},
    {"Ebcdic", [](Emulator& e, const Action& a,
                  Reply& r) { screenReadAction(e, a, 0, ScreenCoding::Ebcdic, r); }},
    {"Ebcdic1", [](Emulator& e, const Action& a,
                   Reply& r) { screenReadAction(e, a, 1, ScreenCoding::Ebcdic, r); }},
    {"EbcdicField", [](Emulator& e, const Action& a,
                       Reply& r) { fieldReadAction(e, a, ScreenCoding::Ebcdic, r); }},
    {"Enter", [](Emulator& e, const Action& a, Reply& r) { keyAction(e, a, r, Key::Enter); }},
    {"Erase",
     [](Emulator& e, const Action& a, Reply& r) { keyAction(e, a, r, Key::DestructiveBackspace); }},
    {"EraseEOF", [](Emulator& e, const Action& a, Reply& r) { keyAction(e, a, r, Key::EraseEof); }},
    {"EraseInput",
     [](Emulator& e, const Action& a, Reply& r) { keyAction(e, a, r, Key::EraseInput); }},
    {"Exit", quitAction},
    {"FieldEnd", [](Emulator& e, const Action& a, Reply& r) { keyAction(e, a, r, Key::End); }},
    {"Help", helpAction},
    {"Home", [](Emulator& e, const Action& a, Reply& r) { keyAction(e, a, r, Key::Home); }},
    {"Info", infoAction},
    {"Insert", [](Emulator& e, const Action& a, Reply& r) { keyAction(e, a, r, Key::Insert); }},
    {"Key", keyNameAction},
    {"Left", [](Emulator& e, const Action& a, Reply& r) { keyAction(e, a, r, Key::Left); }},
    {"MoveCursor", [](Emulator& e, const Action& a, Reply& r) { moveCursorFrom(e, a, r, 0); }},
    {"MoveCursor1", [](Emulator& e, const Action& a, Reply& r) { moveCursorFrom(e, a, r, 1); }},
    {"Newline", [](Emulator& e, const Action& a, Reply& r) { keyAction(e, a, r, Key::NewLine); }},
    {"PA", [](Emulator& e, const Action& a, Reply& r) { numberedKey(e, a, r, Key::PA1, 3); }},
    {"PF", [](Emulator& e, const Action& a, Reply& r) { numberedKey(e, a, r, Key::PF1, 24); }},
    {"Pause", pauseAction},
    {"PrintText", printTextAction},
    {"Query", queryAction},
    {"Quit", quitAction},
    {"ReadBuffer", readBufferAction},
    {"Reset", [](Emulator& e, const Action& a, Reply& r) { keyAction(e, a, r, Key::Reset); }},
    {"Right", [](Emulator& e, const Action& a, Reply& r) { keyAction(e, a, r, Key::Right); }},
    {"Script", scriptAction},
    {"Set", setAction},
    {"Snap", snapAction},
    {"Source", sourceAction},
    {"String", stringAction},
    {"SysReq", [](Emulator& e, const Action& a, Reply& r) { keyAction(e, a, r, Key::SysReq); }},
    {"Tab", [](Emulator& e, const Action& a, Reply& r) { keyAction(e, a, r, Key::Tab); }},
    {"Toggle", toggleAction},
    {"ToggleInsert",
     [](Emulator& e, const Action& a, Reply& r) { keyAction(e, a, r, Key::InsertToggle); }},
    {"Transfer", transferAction},
    {"Up", [](Emulator& e, const Action& a, Reply& r) { keyAction(e, a, r, Key::Up); }},
    {"Wait", waitAction},
};

}  // namespace

void runActionLine(Emulator& emulator, std::string_view line, Reply& reply) {
  size_t pos = 0;
  while (reply.ok && !reply.quit) {
    ParseStep step = parseNextAction(line, pos);
    if (step.kind == ParseStep::End) return;
    if (step.kind == ParseStep::Error) {
      reply.data.push_back(step.error);
      reply.ok = false;
      return;
    }
    runAction(emulator, step.action, reply);
  }
}

std::vector<std::string> actionNames() {
  std::vector<std::string> names;
  for (const ActionEntry& entry : kActions) names.emplace_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

void runAction(Emulator& emulator, const Action& action, Reply& reply) {
  for (const ActionEntry& entry : kActions) {
    if (strcasecmp(entry.name, action.name.c_str()) == 0) {
      Action named = action;
      named.name = entry.name;
      entry.run(emulator, named, reply);
      return;
    }
  }
  fail(reply, "Unknown action: " + action.name);
}

}  // namespace s3270
