// TUBEDEMO: creates the named pipe given on its command line, starts the interpreter on it and
// relays console lines to it, one transaction each, printing every reply, until "closepipe"
// or the end of standard input.
#pragma once

namespace pipedemo {

// The whole program; returns its exit status.
int runTubedemo(int argc, char** argv);

}  // namespace pipedemo
