#include "term/curses_display.h"

#include <curses.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string_view>

#include "term/paste_reader.h"
#include "term/window_title.h"

namespace term {

namespace {

// Esc alone is a key of its own here: a short delay tells it from the start of a sequence.
constexpr int kEscapeDelayMs = 25;

// The -1 stands for the terminal's own colour, which init_pair accepts only after
// use_default_colors(); pairFor() gets here only when start() has called that.
short cursesColour(Colour c) {
  switch (c) {
    case Colour::Default:
      return -1;
    case Colour::Black:
      return COLOR_BLACK;
    case Colour::Blue:
      return COLOR_BLUE;
    case Colour::Red:
      return COLOR_RED;
    case Colour::Pink:
      return COLOR_MAGENTA;
    case Colour::Green:
      return COLOR_GREEN;
    case Colour::Turquoise:
      return COLOR_CYAN;
    case Colour::Yellow:
      return COLOR_YELLOW;
    case Colour::White:
      return COLOR_WHITE;
  }
  return -1;
}

// Straight to the terminal, between curses' own updates (each ends with its output flushed).
void writeTerminal(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n <= 0) return;  // a terminal that has gone takes nothing more
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void putText(int row, int col, const std::string& text, attr_t attributes) {
  attrset(attributes);
  mvaddnstr(row, col, text.c_str(), static_cast<int>(text.size()));
  attrset(A_NORMAL);
}

}  // namespace

bool haveTerminal(std::string* error) {
  if (isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1) return true;
  *error = "standard input and output must be a terminal";
  return false;
}

bool CursesDisplay::start(std::string* error) {
  if (!haveTerminal(error)) return false;
  std::setlocale(LC_ALL, "");
  set_escdelay(kEscapeDelayMs);
  if (initscr() == nullptr) {
    *error = "cannot start the terminal";
    return false;
  }
  started_ = true;
  const char* termName = std::getenv("TERM");
  titles_ = termName != nullptr && terminalHasTitle(termName);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  if (has_colors()) {
    start_color();
    use_default_colors();
    colours_ = true;
  }
  // Pasted text comes marked, so that its line ends are told from keys (term/paste_reader.h).
  writeTerminal(kBracketedPasteOn);
  return true;
}

void CursesDisplay::stop() {
  if (!started_) return;
  started_ = false;
  writeTerminal(kBracketedPasteOff);
  endwin();
  if (titled_) writeTerminal(restoreTitle());
  titled_ = false;
}

uint16_t CursesDisplay::rows() const {
  return static_cast<uint16_t>(LINES);
}
uint16_t CursesDisplay::cols() const {
  return static_cast<uint16_t>(COLS);
}

void CursesDisplay::resize(uint16_t rows, uint16_t cols) {
  resizeterm(rows, cols);
  // Makes the next refresh repaint everything, as what the terminal shows after a size change may
  // no longer match curses' record.
  clearok(curscr, TRUE);
}

short CursesDisplay::pairFor(Colour hostForeground, Colour hostBackground) {
  return pairOf(colourMap_[static_cast<size_t>(hostForeground)],
                colourMap_[static_cast<size_t>(hostBackground)]);
}

short CursesDisplay::pairOf(Colour foreground, Colour background) {
  if (!colours_ || (foreground == Colour::Default && background == Colour::Default)) return 0;
  auto found = pairs_.find({foreground, background});
  if (found != pairs_.end()) return found->second;
  short next = static_cast<short>(pairs_.size() + 1);
  if (next >= COLOR_PAIRS) {
    // Out of pairs: the foreground alone, which a terminal with few pairs still has.
    return background == Colour::Default ? 0 : pairOf(foreground, Colour::Default);
  }
  init_pair(next, cursesColour(foreground), cursesColour(background));
  pairs_[{foreground, background}] = next;
  return next;
}

void CursesDisplay::drawScreen(const DrawnScreen& image, const std::vector<BottomLine>& lines) {
  erase();
  for (uint16_t row = 0; row < image.rows; ++row) {
    for (uint16_t col = 0; col < image.cols; ++col) {
      const DrawnCell& cell = image.at(row, col);
      if (cell.glyph == kNoGlyph) continue;  // the wide glyph before it covers it
      attr_t attributes = A_NORMAL;
      if (cell.look.bold) attributes |= A_BOLD;
      if (cell.look.blink) attributes |= A_BLINK;
      if (cell.look.reverse) attributes |= A_REVERSE;
      if (cell.look.underline) attributes |= A_UNDERLINE;
      wchar_t text[2] = {static_cast<wchar_t>(cell.glyph), 0};
      cchar_t drawn;
      setcchar(&drawn, text, attributes, pairFor(cell.look.foreground, cell.look.background),
               nullptr);
      mvadd_wch(row, col, &drawn);
    }
  }
  for (const BottomLine& line : lines) {
    putText(line.row, 0, line.text, line.reverse ? A_REVERSE : A_NORMAL);
  }
  move(image.cursorRow, image.cursorCol);
  curs_set(image.cursorShown ? 1 : 0);
  refresh();
}

void CursesDisplay::drawMessage(const std::string& text) {
  erase();
  int width = COLS > 0 ? COLS : 1;
  int row = 0;
  size_t at = 0;
  while (at < text.size() && row < LINES) {
    size_t take = std::min<size_t>(text.size() - at, size_t(width));
    if (at + take < text.size()) {
      // The search includes the position just past the row, so a word that fills the row exactly
      // stays whole. At width 10, "hello world again" breaks into "hello", "world" and "again". A
      // word longer than the row is cut at the width, which keeps the loop advancing.
      size_t space = text.rfind(' ', at + take);
      if (space != std::string::npos && space > at) take = space - at;
    }
    putText(row++, 0, text.substr(at, take), A_BOLD);
    at += take;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  curs_set(0);
  refresh();
}

void CursesDisplay::drawLines(const std::vector<std::string>& lines) {
  erase();
  for (size_t i = 0; i < lines.size() && int(i) < LINES; ++i) {
    const attr_t look = i == 0 ? A_BOLD : i + 1 == lines.size() ? A_REVERSE : A_NORMAL;
    putText(int(i), 0, lines[i], look);
  }
  curs_set(0);
  refresh();
}

void CursesDisplay::redrawAll() {
  clearok(curscr, TRUE);
}

void CursesDisplay::bell() {
  beep();
}

void CursesDisplay::setTitle(const std::string& text) {
  if (!started_ || !titles_) return;
  std::string bytes = titled_ ? std::string() : std::string(kSaveTitle);
  titled_ = true;
  writeTerminal(bytes + titleSequence(text));
}

std::optional<KeyInput> CursesDisplay::nextKey() {
  wint_t key = 0;
  int kind = get_wch(&key);
  // With nodelay set, ERR means no key is waiting. KEY_CODE_YES marks a keypad code, whose number
  // could otherwise be taken for a character.
  if (kind == ERR) return std::nullopt;
  return KeyInput{kind == KEY_CODE_YES, static_cast<uint32_t>(key)};
}

}  // namespace term
