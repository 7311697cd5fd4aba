// The key help screen laid out for the terminal: the title, the entries in as many columns as
// the width takes (each entry whole: a meaning too long for its column wraps under itself),
// and pages when they do not all fit, with a last line saying how to turn them.
//
//   HelpPages pages = helpPages(keyHelp(table), "talvor-term keys", 24, 80);
//   pages.pages[0];  // 24 lines of 80 characters
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "term/key_help.h"

namespace term {

struct HelpPages {
  std::vector<std::vector<std::string>> pages;  // each line exactly the width
};

HelpPages helpPages(const std::vector<HelpEntry>& entries, const std::string& title, uint16_t rows,
                    uint16_t cols);

}  // namespace term
