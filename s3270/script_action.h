// Source and Script: actions read from a file, and a program started to send actions of its
// own and read their answers, each answer as the protocol gives it.
#pragma once

#include "s3270/actions.h"

namespace s3270 {

// Source(file): runs the file's lines in turn, up to the first that fails; their data lines
// are this action's.
void sourceAction(Emulator& em, const Action& a, Reply& reply);

// Script(program, args...): starts the program (on PATH, no shell) and answers the actions it
// sends on $X3270INPUT until it closes them; what it writes on its standard output and error
// become this action's data lines, and an exit status other than 0 fails it.
void scriptAction(Emulator& em, const Action& a, Reply& reply);

}  // namespace s3270
