// talvor-term's settings file, term.conf, read from text: no I/O here. Each line is blank, a
// comment (# first), or a setting:
//
//   key F5 = PF17              # a key alone; "key ^a F5 = ..." after the prefix key
//   key ^u = None              # no action: the key rings the bell
//   colour blue = turquoise    # the host's blue drawn in the terminal's cyan
//   typeahead = off
//   paste-enter = off
//   screen-file = ~/screens.txt
//
// A line that is wrong is reported with its number and changes nothing; the others apply.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "term/term_settings.h"

namespace term {

struct ConfError {
  int line = 0;  // from 1
  std::string text;

  bool operator==(const ConfError&) const = default;
};

struct TermConf {
  TermSettings settings;
  std::vector<ConfError> errors;
};

// The defaults with the text's settings applied; `home` stands for a leading ~ of a file
// name (nothing when empty).
TermConf parseTermConf(std::string_view text, const std::string& home);

}  // namespace term
