// TALVOR's start: picks the channel from the first argument (none: the keyboard; a file
// name; a pipe name), opens it, runs the command loop and gives the exit code.
//
//   int main(int argc, char** argv) { return interpreter::runTalvor(argc, argv); }
#pragma once

namespace interpreter {

// 0 after EXIT or the end of input, 1 when the channel cannot be opened.
int runTalvor(int argc, char** argv);

}  // namespace interpreter
