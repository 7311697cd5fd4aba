// A program started to drive the session it was started from, as s3270's Script action
// starts one: found on PATH by execvp (no shell between), given a socket it writes actions to
// and reads their answers from, named by the descriptor numbers in $X3270INPUT and
// $X3270OUTPUT (the same socket twice), and a second socket for its standard output and
// error, which its caller shows. Standard input is inherited. It starts with no signal
// blocked and SIGPIPE at its default.
//
//   std::optional<platform::ScriptChild> child = platform::startScriptChild({"./walk"}, &why);
//   ... read actions from child->actions, answer there, collect child->output ...
//   int status = platform::waitScriptChild(child->pid);
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ScriptChild {
  pid_t pid = -1;
  int actions = -1;  // ours: what it writes to $X3270INPUT, and where its answers go
  int output = -1;   // ours: its standard output and error
};

// argv[0] is the program's name. When it cannot be run, the child itself writes
// "exec(NAME) failed" on its output and ends with status 1, as s3270's does; nothing and the
// reason when no child could be made at all.
std::optional<ScriptChild> startScriptChild(const std::vector<std::string>& argv, std::string* why);

// Waits for it to end: its exit status, or 128 plus the signal that killed it.
int waitScriptChild(pid_t pid);

}  // namespace platform
