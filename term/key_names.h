// The names of keys, as the help screen shows them and term.conf writes them: "F1", "S-F1",
// "PgUp", "^c" (Ctrl-c), "Esc", "a". A name may stand for two codes: "Backspace" is the
// terminal's Backspace key and DEL, which many terminals send for it.
//
//   keyLabel(KeyInput{true, KEY_F(13)});  // "S-F1"
//   keyNamed("^u");                       // {KeyInput{false, 0x15}}
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "term/key_map.h"

namespace term {

std::string keyLabel(KeyInput input);

// The codes a name stands for; empty for a name no key has. Names of keys are taken in any
// case ("pgup", "^U"); a single character is itself ("a" is not "A").
std::vector<KeyInput> keyNamed(std::string_view name);

}  // namespace term
