// The key help screen's entries, made from the key table: "F1..F12  PF1..PF12" and the like,
// with runs of numbered keys folded into one entry, and keys that do the same in one
// ("^c, ^a c  Clear").
#pragma once

#include <span>
#include <string>
#include <vector>

#include "term/key_map.h"

namespace term {

struct HelpEntry {
  std::string keys;     // "^a F1..F12"
  std::string meaning;  // "PF13..PF24"

  bool operator==(const HelpEntry&) const = default;
};

std::vector<HelpEntry> keyHelp(std::span<const KeyBinding> table = keyBindings());

}  // namespace term
