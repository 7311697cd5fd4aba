// Bracketed paste: once asked (kBracketedPasteOn), the terminal sends pasted text between
// ESC [ 2 0 0 ~ and ESC [ 2 0 1 ~. The reader picks those markers out of the keys and turns
// the text between them into what it means for the host screen: each character typed, a
// line end (CR, LF or CR LF) Enter, or New Line with pasteEnter off, a tab Tab; any other
// control character is dropped. Nothing in a paste is read as a key of the key table, so a
// pasted ^a or Esc is no prefix key. Outside a paste every key is passed on as it came.
//
//   PasteReader reader(true);
//   std::vector<ReadInput> out;
//   for (KeyInput k : keysReadNow) reader.feed(k, out);
//   reader.endOfInput(out);  // ESC, [ ... held for a marker that did not come are keys
#pragma once

#include <vector>

#include "term/key_map.h"

namespace term {

inline constexpr const char* kBracketedPasteOn = "\x1b[?2004h";
inline constexpr const char* kBracketedPasteOff = "\x1b[?2004l";

// A key pressed (for the key table), or what a pasted character does.
struct ReadInput {
  bool pasted = false;
  KeyInput key;   // when not pasted
  Action action;  // when pasted
};

class PasteReader {
 public:
  explicit PasteReader(bool pasteEnter) : pasteEnter_(pasteEnter) {}

  void feed(KeyInput key, std::vector<ReadInput>& out);
  // No more keys are waiting now. Outside a paste, keys held as the possible start of a
  // marker are passed on as keys (an Esc pressed alone); inside one they stay held, as the
  // rest of the end marker is on its way.
  void endOfInput(std::vector<ReadInput>& out);

 private:
  void release(std::vector<ReadInput>& out);
  void pass(KeyInput key, std::vector<ReadInput>& out);

  bool pasteEnter_;
  bool pasting_ = false;
  bool afterCarriageReturn_ = false;
  std::vector<KeyInput> held_;  // the marker's first characters, so far
};

}  // namespace term
