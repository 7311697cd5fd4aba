#include "interpreter/program_entry.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "interpreter/command_loop.h"
#include "interpreter/open_errors.h"
#include "interpreter/replies.h"
#include "platform/file_services.h"
#include "platform/pipe_names.h"
#include "platform/signals.h"

namespace interpreter {

namespace {

constexpr char kBannerLine1[] = "Enter EHLLAPI commands at the prompt.  Enter '?' for help.\r\n";
constexpr char kBannerLine2[] = "Type 'EXIT' and poke the Enter key to quit the program.\r\n";

constexpr char kHelp[] =
    "Usage: talvor [COMMANDFILE | '\\pipe\\NAME']\n"
    "Runs EHLLAPI commands against 3270 host sessions: typed at the terminal (no argument),\n"
    "read from a command file or from standard input, or sent through a named pipe by\n"
    "tubedemo or OPENQUIL. Enter '?' at the prompt for the commands.\n"
    "\n"
    "  --help     show this summary and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Sessions come from $TALVOR_SESSIONS or ~/.config/talvor/sessions.conf (with none,\n"
    "session A is the built-in demo host). For unattended runs TALVOR_WAIT_LIMIT=SECONDS\n"
    "ends a wait string that has not shown in time, and TALVOR_STOP_ON_ERROR=1 ends the run\n"
    "at the first failed line with exit status 3.\n"
    "See talvor(1) and talvor-sessions(5).\n";

// Replies go back into the channel only when the name asks for a pipe in lower case
// ("\pipe\" anywhere in it) and really is one: a file whose path merely contains "\pipe\"
// is opened for reading only, so replies never go into a command file.
bool opensReadWrite(const char* name) {
  // strstr compares case exactly, so "\PIPE\NAME" fails here whatever isPipeName says and is
  // opened for reading only.
  return std::strstr(name, "\\pipe\\") != nullptr && platform::isPipeName(name);
}

}  // namespace

int runTalvor(int argc, char** argv) {
  platform::ignoreBrokenPipes();
  if (argc < 2) {
    writeScreen(kBannerLine1);
    writeScreen(kBannerLine2);
    return runCommandLoop(platform::kStandardInput, platform::kStandardOutput);
  }

  const char* name = argv[1];
  if (std::strcmp(name, "--help") == 0) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (std::strcmp(name, "--version") == 0) {
    std::fputs("talvor " TALVOR_VERSION "\n", stdout);
    return 0;
  }
  const bool readWrite = opensReadWrite(name);
  const std::uint16_t attribute =
      readWrite ? platform::kAttributeNormal : platform::kAttributeReadOnly;
  const std::uint16_t openMode = platform::kShareDenyNone | (readWrite ? platform::kAccessReadWrite
                                                                       : platform::kAccessReadOnly);
  platform::Handle handle = 0;
  const platform::Os2Error rc =
      platform::DosOpen(name, &handle, attribute, platform::kOpenIfExistsFailIfNot, openMode);
  if (rc != platform::kNoError) {
    std::fprintf(stderr, "OPNERROR: Can't open %s.  OS/2 error code: %u.\r\n", name,
                 static_cast<unsigned>(rc));
    explainOpenError(rc);
    if (name[0] == '-' && (rc == platform::kFileNotFound || rc == platform::kPathNotFound)) {
      std::fprintf(stderr,
                   "HELPHINT: %s is no option of talvor: talvor --help shows the help, ./%s "
                   "opens a file of that name.\r\n",
                   name, name);
    }
    return 1;
  }
  std::uint16_t state = 0;
  platform::DosQFHandState(handle, &state);
  const platform::Handle outputHandle =
      (state & platform::kStateReadWrite) != 0 ? handle : platform::kStandardOutput;
  return runCommandLoop(handle, outputHandle);
}

}  // namespace interpreter
