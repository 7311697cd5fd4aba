// Starting a program asynchronously, the way the pipe clients start the interpreter.
//
//   char failName[100];
//   platform::ResultCodes result;
//   platform::DosExecPgm(failName, sizeof failName, platform::kExecAsyncResult,
//                        "TALVOR\0\\pipe\\demo\0", nullptr, &result, "talvor");
//
// The argument block is the program's own name, a zero byte, its argument and two zero bytes;
// the program gets them as argv[0] and argv[1] (the argument stays whole, blanks included).
// A program named without a directory is looked up beside the calling program, then beside the
// shared library that holds this code, then in the program folder of the library's tree (../bin
// from lib), then in the absolute directories of PATH: never in the current directory. A started
// program that ends is reaped at once, so no zombie is left behind, however long the caller runs.
#pragma once

#include "platform/error_codes.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Asynchronous start; the result records the process id.
inline constexpr std::uint16_t kExecAsyncResult = 2;

struct ResultCodes {
  pid_t processId = 0;
  std::uint32_t result = 0;
};

// Starts the program. With a null environment the program inherits the caller's; else
// environment is its whole environment as a block of "NAME=value" strings, each ended by a zero
// byte, the last followed by another one. Standard handles are inherited. On failure the program's
// name goes into failName (cut to its size) and the code says why: kFileNotFound when no such
// program is found.
Os2Error DosExecPgm(char* failName, std::size_t failNameSize, std::uint16_t execFlags,
                    const char* arguments, const char* environment, ResultCodes* result,
                    const char* programName);

// The caller's environment with one variable set (added or replaced), as an environment block.
std::string environmentBlockWith(const std::string& name, const std::string& value);

// The directories a program named without one is looked for in, in order.
std::vector<std::string> programSearchDirectories();

// The first executable regular file of that name in the directories; empty when none is.
// A name with a '/' is taken as it stands.
std::string findProgram(const std::string& name, const std::vector<std::string>& directories);

}  // namespace platform
