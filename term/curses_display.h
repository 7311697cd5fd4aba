// The thin curses layer: starts and ends full-screen mode, draws what the pure parts made,
// and reads keys. Everything it draws comes in ready-made; it decides nothing.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "term/drawn_screen.h"
#include "term/key_map.h"
#include "term/layout.h"
#include "term/term_settings.h"

namespace term {

// False with a reason when standard input or output is no terminal.
bool haveTerminal(std::string* error);

class CursesDisplay {
 public:
  // Full-screen mode: raw keys, no echo, keypad codes, a short Esc delay, colours when the
  // terminal has them. False with a reason when it cannot.
  bool start(std::string* error);
  // Back to the shell's modes, and the terminal's title back as it was; safe to call twice.
  void stop();
  ~CursesDisplay() { stop(); }

  // What each colour of the screen is drawn as (term.conf's colour settings).
  void setColours(const ColourMap& colours) { colourMap_ = colours; }

  uint16_t rows() const;
  uint16_t cols() const;
  void resize(uint16_t rows, uint16_t cols);

  // The host screen with the OIA and status lines under it (or over its last rows), the
  // cursor on the screen.
  void drawScreen(const DrawnScreen& image, const std::vector<BottomLine>& lines);
  // A message alone, word-wrapped from the top left.
  void drawMessage(const std::string& text);
  // Lines from the top (the help screen), the first in bold, the last in reverse video.
  void drawLines(const std::vector<std::string>& lines);
  void redrawAll();
  void bell();
  // The terminal's title, where the terminal shows one (term/window_title.h); its own title
  // is saved before the first change and comes back at stop().
  void setTitle(const std::string& text);

  // The next key waiting, without blocking; nothing when none is.
  std::optional<KeyInput> nextKey();

 private:
  // The pair for colours as the host gives them, drawn as the colour map says.
  short pairFor(Colour hostForeground, Colour hostBackground);
  // The pair for the terminal's colours.
  short pairOf(Colour foreground, Colour background);

  bool started_ = false;
  bool colours_ = false;
  bool titles_ = false;  // the terminal takes a title
  bool titled_ = false;  // and has been given one
  std::map<std::pair<Colour, Colour>, short> pairs_;
  ColourMap colourMap_ = sameColours();
};

}  // namespace term
