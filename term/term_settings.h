// What a person sets for talvor-term in term.conf, with the defaults a terminal has without
// one: the key table, the colours, typeahead, multi-line pastes and the screen file.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "term/colours.h"
#include "term/key_map.h"

namespace term {

// What each colour of the screen is drawn as, indexed by Colour: the same colour by default.
using ColourMap = std::array<Colour, kColourCount>;
ColourMap sameColours();

inline constexpr const char* kDefaultScreenFile = "talvor-screen.txt";

struct TermSettings {
  // Every binding, the file's changes applied to the default table.
  std::vector<KeyBinding> keys = defaultKeyBindings();
  ColourMap colours = sameColours();
  // Keys pressed while the keyboard waits for the host's answer are sent when it unlocks.
  bool typeahead = true;
  // A paste of several lines presses Enter between them.
  bool pasteEnter = true;
  // Where the screen is appended as text (relative to the working directory); empty: the
  // write-screen key asks, offering kDefaultScreenFile.
  std::string screenFile;
};

}  // namespace term
