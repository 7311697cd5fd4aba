#include "tn3270/keyboard.h"

#include <optional>
#include <string_view>

#include "tn3270/dbcs_keyboard.h"
#include "tn3270/inbound.h"

namespace tn3270 {

namespace {

constexpr uint8_t kEbcdicBlank = 0x40;
constexpr uint8_t kEbcdicDup = 0x1C;
constexpr uint8_t kEbcdicFieldMark = 0x1E;

// Editing treats null and blank alike here, but readModified does not: it leaves nulls out and
// sends blanks.
bool isBlank(uint8_t v) {
  return v == 0 || v == kEbcdicBlank;
}

// The input-state gate every key but Reset, Attn and SysReq goes through.
std::optional<InputStatus> refused(const Oia& oia) {
  switch (oia.lock) {
    case Lock::None:
      return std::nullopt;
    case Lock::NotConnected:
      return InputStatus::NotConnected;
    case Lock::TerminalWait:
    case Lock::SystemWait:
      return InputStatus::Busy;
    case Lock::OperatorError:
      return InputStatus::Inhibited;
  }
  return InputStatus::Inhibited;
}

KeyOutcome operatorError(Oia& oia, OperatorError why) {
  oia.lock = Lock::OperatorError;
  oia.error = why;
  return KeyOutcome{InputStatus::Inhibited, {}, Signal::None};
}

// The last data position of the field holding `address` (the buffer's last position on an
// unformatted screen).
uint16_t fieldEnd(const Screen& s, uint16_t address) {
  // The start is the attribute's address, so start plus length is the last data position, wrapped
  // at the buffer's end. With 1920 positions, a field starting at 1910 with length 20 ends at 1930
  // % 1920 = 10. A field of length 0 gives the attribute itself.
  std::optional<Field> f = s.fieldAt(address);
  if (!f) return static_cast<uint16_t>(s.size() - 1);
  return static_cast<uint16_t>((f->start + f->length) % s.size());
}

// The first data position of the next unprotected field after `address`; 0 when none.
uint16_t nextInputField(const Screen& s, uint16_t address) {
  uint16_t a = address;
  for (uint32_t n = 0; n < s.size(); ++n) {
    a = s.next(a);
    const Cell& c = s.cell(a);
    // An attribute directly followed by another has no data position to type in, so that field is
    // passed over.
    if (c.isAttribute && !(c.value & ds::kAttrProtected) && !s.cell(s.next(a)).isAttribute) {
      return s.next(a);
    }
  }
  return 0;
}

void tab(Screen& s) {
  if (!s.isFormatted()) {
    s.setCursor(0);
    return;
  }
  s.setCursor(nextInputField(s, s.cursor()));
}

void backTab(Screen& s) {
  if (!s.isFormatted()) {
    s.setCursor(0);
    return;
  }
  uint16_t cur = s.cursor();
  // Inside an input field but past its start: go to its start.
  std::optional<Field> here = s.fieldAt(cur);
  // Only a cursor past the first data position stops here; at the start, the search below looks
  // for an earlier field.
  if (here && !here->isProtected() && !s.cell(cur).isAttribute &&
      here->firstData(s.size()) != cur) {
    s.setCursor(here->firstData(s.size()));
    return;
  }
  uint16_t a = cur;
  for (uint32_t n = 0; n < s.size(); ++n) {
    a = s.previous(a);
    const Cell& c = s.cell(a);
    // The last test keeps the search from finding the field whose start the cursor is already on.
    if (c.isAttribute && !(c.value & ds::kAttrProtected) && !s.cell(s.next(a)).isAttribute &&
        s.next(a) != cur) {
      s.setCursor(s.next(a));
      return;
    }
  }
  // The only input field is the one we are at the start of.
  if (here && !here->isProtected()) return;
  s.setCursor(0);
}

void home(Screen& s) {
  if (!s.isFormatted()) {
    s.setCursor(0);
    return;
  }
  s.setCursor(s.isInputPosition(0) ? 0 : nextInputField(s, 0));
}

void newLine(Screen& s) {
  // The row after the last one is the first. On 24 by 80, cursor 100 is in row 1 and gives 160;
  // cursor 1850 is in row 23 and gives 0.
  uint16_t rowStart = static_cast<uint16_t>(((s.cursor() / s.cols() + 1) % s.rows()) * s.cols());
  std::vector<bool> input = s.inputMap();
  uint16_t a = rowStart;
  for (uint32_t n = 0; n < s.size(); ++n, a = s.next(a)) {
    if (input[a]) {
      s.setCursor(a);
      return;
    }
  }
  s.setCursor(0);
}

// After a character is put at `address`: the next position, skipping over an attribute, and
// on to the next input field when that attribute starts an autoskip field.
void advanceAfterTyping(Screen& s, uint16_t address) {
  uint16_t a = s.next(address);
  for (uint32_t n = 0; n < s.size() && s.cell(a).isAttribute; ++n) {
    // Protected and numeric together mean autoskip. With protected alone, the cursor just steps
    // past the attribute and stops on the protected text; typing there is then refused.
    if ((s.cell(a).value & (ds::kAttrProtected | ds::kAttrNumeric)) ==
        (ds::kAttrProtected | ds::kAttrNumeric)) {
      a = nextInputField(s, a);
      break;
    }
    a = s.next(a);
  }
  s.setCursor(a);
}

void putAt(Screen& s, uint16_t address, uint8_t ebcdic) {
  Cell& c = s.cell(address);
  c.setChar(ebcdic);
  // The typed character does not inherit the extended attributes of the one it replaces.
  c.ext = {};
  s.setModified(address, true);
}

// Shifts [from, end) one to the right to make room at `from`; needs a null in the range, or
// a blank at its last position. False when there is no room.
bool makeRoom(Screen& s, uint16_t from, uint16_t end) {
  // Looks for the first null from `from` up to and including `end`. Only the characters before
  // that null move, so text after it keeps its place.
  uint16_t a = from;
  std::optional<uint16_t> hole;
  while (true) {
    if (s.cell(a).value == 0) {
      hole = a;
      break;
    }
    if (a == end) break;
    a = s.next(a);
  }
  if (!hole) {
    if (s.cell(end).value != kEbcdicBlank) return false;
    hole = end;
  }
  // Copies from the hole backwards so that no cell is overwritten before it has been moved. With A
  // B C null D and `from` at A, the result is A A B C D; the caller then overwrites the first A.
  for (uint16_t b = *hole; b != from; b = s.previous(b)) {
    s.cell(b) = s.cell(s.previous(b));
  }
  return true;
}

KeyOutcome putCharacter(Terminal& t, Oia& oia, uint8_t ebcdic, bool numericAllowed) {
  Screen& s = t.screen;
  uint16_t at = s.cursor();
  if (!s.isInputPosition(at)) return operatorError(oia, OperatorError::ProtectedPosition);
  std::optional<Field> f = s.fieldAt(at);
  if (f && f->isNumeric() && t.numericLock && !numericAllowed)
    return operatorError(oia, OperatorError::NumericOnly);
  if (oia.insertMode && s.cell(at).value != 0) {
    if (!makeRoom(s, at, fieldEnd(s, at))) return operatorError(oia, OperatorError::Overflow);
  }
  putAt(s, at, ebcdic);
  advanceAfterTyping(s, at);
  return {};
}

// Deletes the character at `at`, shifting the rest of its field left and a null in.
void deleteAt(Screen& s, uint16_t at) {
  // `at` must be a data position of its field, because the loop runs until it meets the field's
  // end. Whole cells are copied, so extended attributes travel with their characters.
  uint16_t end = fieldEnd(s, at);
  uint16_t a = at;
  while (a != end) {
    uint16_t n = s.next(a);
    s.cell(a) = s.cell(n);
    a = n;
  }
  s.cell(end).setChar(0);
  s.cell(end).ext = {};
  s.setModified(at, true);
}

void eraseRange(Screen& s, uint16_t from, uint16_t to) {
  // The end test comes after the erase, so `to` is cleared too and a range of one position works.
  // Stepping with next() lets the range wrap.
  for (uint16_t a = from;; a = s.next(a)) {
    s.cell(a).setChar(0);
    s.cell(a).ext = {};
    if (a == to) break;
  }
  s.setModified(from, true);
}

void eraseInput(Screen& s) {
  s.eraseUnprotected();
  home(s);
}

void moveBy(Screen& s, int delta) {
  int size = s.size();
  // In C++ the remainder of a negative number is negative, hence the added size. Up from address 5
  // on 24 by 80 gives -75, then 1845, the same column in the last row.
  s.setCursor(static_cast<uint16_t>(((s.cursor() + delta) % size + size) % size));
}

// End: the position after the last character of the field (the last position when full).
void endOfField(Screen& s) {
  uint16_t at = s.cursor();
  std::optional<Field> f = s.fieldAt(at);
  uint16_t first = f ? f->firstData(s.size()) : 0;
  uint16_t last = fieldEnd(s, at);
  if (f && f->length == 0) return;
  uint16_t a = last;
  while (isBlank(s.cell(a).value) && a != first) a = s.previous(a);
  // The scan also stops at `first` without testing it for blank, so this separates an empty field
  // from one with a single character there.
  if (isBlank(s.cell(a).value)) {
    s.setCursor(first);
  } else {
    s.setCursor(a == last ? last : s.next(a));
  }
}

// A word starts at a non-blank input position whose left neighbour is blank or an attribute. Going
// backward from inside a word therefore finds that word's own start first. With no word on the
// screen the cursor stays put.
void wordTab(Screen& s, bool forward) {
  std::vector<bool> input = s.inputMap();
  uint16_t a = s.cursor();
  for (uint32_t n = 0; n < s.size(); ++n) {
    a = forward ? s.next(a) : s.previous(a);
    const Cell& c = s.cell(a);
    const Cell& before = s.cell(s.previous(a));
    if (input[a] && !isBlank(c.value) && (before.isAttribute || isBlank(before.value))) {
      s.setCursor(a);
      return;
    }
  }
}

KeyOutcome aidKey(Terminal& t, Oia& oia, uint8_t aid) {
  KeyOutcome k;
  // Must come before the Clear branch below, since the record is read from the screen that clear()
  // changes.
  k.inbound = readModified(t, aid, false);
  t.aid = aid;
  oia.lock = Lock::TerminalWait;
  oia.insertMode = false;
  if (aid == ds::kAidClear) {
    t.screen.clear(t.defaultRows, t.defaultCols);
  }
  return k;
}

// Cursor select on a detectable field: the designator character says what happens.
KeyOutcome cursorSelect(Terminal& t, Oia& oia) {
  Screen& s = t.screen;
  std::optional<Field> f = s.fieldAt(s.cursor());
  uint8_t display = f ? (f->attribute & ds::kAttrDisplayMask) : 0;
  // The pen can detect only two display settings: 0x04, normal intensity with detection, and
  // intensified. Without a field, `display` stays 0 and the key is refused.
  if (!f || (display != 0x04 && display != ds::kAttrIntensified) || f->length == 0) {
    return operatorError(oia, OperatorError::MinusFunction);
  }
  uint16_t designator = f->firstData(s.size());
  switch (s.cell(designator).value) {
    case 0x6F:  // '?': select, no AID
      s.cell(designator).setChar(0x6E);
      // Selecting sends nothing by itself; the modified mark makes the field part of the next Read
      // Modified, and deselecting takes the mark away.
      s.setModified(designator, true);
      return {};
    case 0x6E:  // '>': deselect
      s.cell(designator).setChar(0x6F);
      s.setModified(designator, false);
      return {};
    case 0x50:  // '&': attention, sent like Enter
      // Marked before aidKey so that this field is in the record aidKey builds.
      s.setModified(designator, true);
      return aidKey(t, oia, ds::kAidEnter);
    case 0x00:
    case kEbcdicBlank: {  // attention: selector pen AID with the cursor only
      s.setModified(designator, true);
      KeyOutcome k;
      k.inbound = readAidAndCursor(t, ds::kAidSelectorPen);
      t.aid = ds::kAidSelectorPen;
      oia.lock = Lock::TerminalWait;
      return k;
    }
    default:
      return operatorError(oia, OperatorError::MinusFunction);
  }
}

// Keys that change a field need an input position under the cursor.
bool needsInputPosition(Key key) {
  switch (key) {
    case Key::Delete:
    case Key::WordDelete:
    case Key::DestructiveBackspace:
    case Key::EraseEof:
    case Key::EraseEol:
    case Key::EraseField:
    case Key::FieldExit:
    case Key::Dup:
    case Key::FieldMark:
      return true;
    default:
      return false;
  }
}

}  // namespace

KeyOutcome typeChar(Terminal& t, Oia& oia, uint8_t localChar) {
  if (std::optional<InputStatus> r = refused(oia)) return KeyOutcome{*r, {}, Signal::None};
  constexpr std::string_view kNumeric = "0123456789.,-";
  bool numeric = kNumeric.find(static_cast<char>(localChar)) != std::string_view::npos;
  std::optional<uint16_t> cursorAfter;
  if (t.codePage->doubleByte) {
    if (std::optional<OperatorError> e =
            makeWayForSingleByte(t.screen, oia.insertMode, cursorAfter)) {
      return operatorError(oia, *e);
    }
  }
  KeyOutcome k = putCharacter(t, oia, t.codePage->host(localChar), numeric);
  if (k.status == InputStatus::Ok && cursorAfter) t.screen.setCursor(*cursorAfter);
  return k;
}

KeyOutcome typeDoubleByte(Terminal& t, Oia& oia, uint16_t code) {
  if (std::optional<InputStatus> r = refused(oia)) return KeyOutcome{*r, {}, Signal::None};
  std::optional<Field> f = t.screen.fieldAt(t.screen.cursor());
  if (f && f->isNumeric() && t.numericLock) return operatorError(oia, OperatorError::NumericOnly);
  if (std::optional<OperatorError> e = typeDoubleByteAt(t.screen, code, oia.insertMode)) {
    return operatorError(oia, *e);
  }
  return {};
}

KeyOutcome pressKey(Terminal& t, Oia& oia, Key key) {
  Screen& s = t.screen;
  switch (key) {
    case Key::Reset:
      if (oia.lock == Lock::OperatorError) {
        oia.lock = Lock::None;
        oia.error = OperatorError::None;
      }
      oia.insertMode = false;
      return {};
    case Key::Attn:
    case Key::SysReq:
      if (oia.lock == Lock::NotConnected)
        return KeyOutcome{InputStatus::NotConnected, {}, Signal::None};
      return KeyOutcome{InputStatus::Ok, {}, key == Key::Attn ? Signal::Attn : Signal::SysReq};
    default:
      break;
  }
  if (std::optional<InputStatus> r = refused(oia)) return KeyOutcome{*r, {}, Signal::None};
  if (std::optional<uint8_t> aid = aidOf(key)) {
    if (key == Key::CursorSelect) return cursorSelect(t, oia);
    return aidKey(t, oia, *aid);
  }
  if (needsInputPosition(key) && !s.isInputPosition(s.cursor())) {
    return operatorError(oia, OperatorError::ProtectedPosition);
  }
  uint16_t at = s.cursor();
  switch (key) {
    case Key::Insert:
      oia.insertMode = true;
      break;
    case Key::InsertToggle:
      oia.insertMode = !oia.insertMode;
      break;
    case Key::Tab:
      tab(s);
      break;
    case Key::BackTab:
      backTab(s);
      break;
    case Key::Home:
      home(s);
      break;
    case Key::NewLine:
      newLine(s);
      break;
    case Key::End:
      endOfField(s);
      break;
    case Key::Left:
    case Key::Backspace:
      if (t.codePage->doubleByte) {
        moveByCharacter(s, -1);
      } else {
        moveBy(s, -1);
      }
      break;
    case Key::Right:
      if (t.codePage->doubleByte) {
        moveByCharacter(s, 1);
      } else {
        moveBy(s, 1);
      }
      break;
    case Key::Up:
      moveBy(s, -s.cols());
      break;
    case Key::Down:
      moveBy(s, s.cols());
      break;
    case Key::LeftFast:
      moveBy(s, -2);
      break;
    case Key::RightFast:
      moveBy(s, 2);
      break;
    case Key::UpFast:
      moveBy(s, -2 * s.cols());
      break;
    case Key::DownFast:
      moveBy(s, 2 * s.cols());
      break;
    case Key::WordTabForward:
      wordTab(s, true);
      break;
    case Key::WordTabBackward:
      wordTab(s, false);
      break;
    case Key::Delete:
      if (t.codePage->doubleByte) {
        DbcsDelete d = deleteDoubleByteAt(s, at);
        if (d == DbcsDelete::Refused) return operatorError(oia, OperatorError::ProtectedPosition);
        if (d == DbcsDelete::Deleted) break;
      }
      deleteAt(s, at);
      break;
    case Key::DestructiveBackspace: {
      uint16_t prev = s.previous(at);
      if (!s.isInputPosition(prev)) return operatorError(oia, OperatorError::ProtectedPosition);
      s.setCursor(prev);
      deleteAt(s, prev);
      break;
    }
    case Key::WordDelete: {
      // The rest of the word under the cursor goes; the field closes up behind it.
      uint16_t end = fieldEnd(s, at);
      size_t n = 0;
      for (uint16_t a = at; !isBlank(s.cell(a).value); a = s.next(a)) {
        ++n;
        if (a == end) break;
      }
      while (n-- > 0) deleteAt(s, at);
      break;
    }
    case Key::EraseEof:
      eraseRange(s, at, fieldEnd(s, at));
      break;
    case Key::EraseEol: {
      uint16_t end = fieldEnd(s, at);
      uint16_t rowEnd = static_cast<uint16_t>((at / s.cols()) * s.cols() + s.cols() - 1);
      uint16_t stop = at;
      while (stop != end && stop != rowEnd) stop = s.next(stop);
      eraseRange(s, at, stop);
      break;
    }
    case Key::EraseInput:
      eraseInput(s);
      break;
    case Key::EraseField: {
      std::optional<Field> f = s.fieldAt(at);
      const uint16_t first = f ? f->firstData(s.size()) : 0;
      eraseRange(s, first, fieldEnd(s, at));
      s.setCursor(first);
      break;
    }
    case Key::FieldExit:
      eraseRange(s, at, fieldEnd(s, at));
      tab(s);
      break;
    case Key::Dup: {
      KeyOutcome k = putCharacter(t, oia, kEbcdicDup, true);
      if (k.status == InputStatus::Ok) tab(s);
      return k;
    }
    case Key::FieldMark:
      return putCharacter(t, oia, kEbcdicFieldMark, true);
    default:
      break;  // local functions with no effect here
  }
  return {};
}

}  // namespace tn3270
