// The actions talvor-s3270 knows, in one table, and what running one answers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "s3270/action_line.h"
#include "s3270/emulator.h"

namespace s3270 {

struct Reply {
  std::vector<std::string> data;  // each written as "data: " and the line
  bool ok = true;
  bool quit = false;  // Quit or Exit: end after this action
  bool utf8 = false;  // the data lines are UTF-8 already, not the code page's local characters
};

// The names of every action, in the order of their bytes.
std::vector<std::string> actionNames();

// Runs the actions of one line into the reply, up to the first that fails (a syntax error
// fails as an action would).
void runActionLine(Emulator& emulator, std::string_view line, Reply& reply);

// Runs one action; an unknown name answers s3270's "Unknown action: NAME".
void runAction(Emulator& emulator, const Action& action, Reply& reply);

}  // namespace s3270
