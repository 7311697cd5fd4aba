/*
 * Runs the demo from argument check to exit status. runTubedemo builds the argument block, makes
 * the pipe, starts the other program on it and waits for the connection, in that order, because
 * each step uses what the one before set up. relay then owns the dialogue: it reads a line, sends
 * it as one transaction and prints the answer. Prompts go to the screen, while messages and
 * replies go to standard output. A failed step reports itself and ends the run with a nonzero
 * status.
 */
#include "pipedemo/tubedemo.h"

#include "pipeclient/argument_block.h"
#include "pipeclient/connection.h"
#include "pipeclient/format_text.h"
#include "pipeclient/talvor_start.h"
#include "pipedemo/console_line.h"
#include "pipedemo/pipe_error.h"
#include "pipedemo/text_output.h"
#include "platform/file_services.h"
#include "platform/named_pipe.h"
#include "platform/screen.h"
#include "platform/signals.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace pipedemo {

namespace {

constexpr std::size_t kArgumentBlockSize = 256;
// Shared by the pipe, the input line and the reply. It must fit in 16 bits, because relay casts
// the reply length to that width for DosWrite.
constexpr std::size_t kBufferSize = 4096;
constexpr std::string_view kClosePipe = "closepipe";

constexpr std::string_view kUsage =
    "TUBEDEMO: Enter TUBEDEMO 'pipename', to start TALVOR.EXE, connect\n"
    "        it to that named pipe and prompt for commands.  The form of a\n"
    "        named pipe 'pipename' is '\\pipe\\user_supplied_name'.\n";

constexpr std::string_view kHelp =
    "Usage: tubedemo '\\pipe\\NAME'\n"
    "Creates the named pipe, starts talvor on it and sends each line typed (or read from\n"
    "standard input) to talvor as one command, printing each reply. \"closepipe\" or the\n"
    "end of input ends both programs.\n"
    "\n"
    "  --help     show this summary and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "talvor is $TALVOR_PROGRAM, else the talvor beside tubedemo, else the first on PATH.\n"
    "See tubedemo(1) and talvor(1).\n";

// Adds no carriage returns, unlike writeText, so callers spell out "\r\n" themselves. The length
// is cast to 16 bits, so the text must stay below 65536 bytes.
void writeScreen(std::string_view text) {
  platform::VioWrtTTY(text.data(), static_cast<std::uint16_t>(text.size()), platform::kVioHandle);
}

void writeBanner(const char* pipeName) {
  writeText(kStandardOutputText,
            pipeclient::formatText("TUBEDEMO creates the named pipe %s, starts TALVOR.EXE and\n",
                                   pipeName));
  writeText(kStandardOutputText,
            " sends commands and receives responses from TALVOR.  Enter \"closepipe\" to\n"
            " stop both TUBEDEMO and TALVOR.  See TALVOR.DOC for more information on\n"
            " TALVOR/EHLLAPI commands.\n");
}

// Relays console lines until "closepipe" or the end of standard input.
void relay(platform::Hpipe pipe, char* input, char* reply) {
  ConsoleLineReader console(platform::kStandardInput);
  writeScreen("ToPipe >>");
  for (;;) {
    std::size_t length = 0;
    const LineResult line = console.next(input, kBufferSize, &length);
    if (line == LineResult::End) return;
    // The reader has already consumed the whole long line, so the loop can go on with the next
    // one. The limit shown is 4095, as one of the 4096 bytes holds the terminating zero.
    if (line == LineResult::TooLong) {
      writeText(kStandardOutputText,
                pipeclient::formatText(
                    "TUBEDEMO: Line not sent: a line may hold at most %u characters.\n",
                    static_cast<unsigned>(kBufferSize - 1)));
      writeScreen("ToPipe >>");
      continue;
    }
    // Only the first nine characters are compared, case and leading blanks included: "closepipe
    // now" also ends the session, but " closepipe" is sent as a command. The closing line itself
    // is not sent.
    if (std::string_view(input, length).substr(0, kClosePipe.size()) == kClosePipe) return;

    std::size_t received = 0;
    // The length excludes the zero byte, and an empty line is still sent, with length 0.
    const platform::Os2Error rc =
        platform::DosTransactNmPipe(pipe, input, length, reply, kBufferSize, &received);
    // An error is reported but does not end the loop; the reply marker and a new prompt still
    // follow.
    if (rc != platform::kNoError) reportPipeError(rc);
    writeScreen("FromPipe << ");
    // The reply bytes go out unchanged, without the CR LF expansion of writeText. With nothing
    // received, just the marker appears.
    if (received > 0) {
      std::uint16_t written = 0;
      platform::DosWrite(platform::kStandardOutput, reply, static_cast<std::uint16_t>(received),
                         &written);
    }
    writeScreen("\r\nToPipe >>");
  }
}

}  // namespace

int runTubedemo(int argc, char** argv) {
  // Comes before any output, so that it covers the help and version texts too.
  platform::ignoreBrokenPipes();
  // An option counts only as the sole argument: "--help x" makes argc 3 and ends in the usage text
  // with status 2.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fwrite(kHelp.data(), 1, kHelp.size(), stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs("tubedemo " TALVOR_VERSION "\n", stdout);
    return 0;
  }
  char block[kArgumentBlockSize];
  // The count is tested first, so argv[1] is read only when it exists.
  if (argc != 2 || !pipeclient::buildArgumentBlock(argv[1], block, sizeof block)) {
    writeText(kStandardOutputText, kUsage);
    return 2;
  }
  const char* pipeName = pipeclient::pipeNameOf(block);
  writeBanner(pipeName);

  platform::Hpipe pipe = 0;
  // The pipe has to exist before startTalvor, which is handed its handle. On failure there is
  // nothing to close yet.
  if (const platform::Os2Error rc =
          platform::DosMakeNmPipe(pipeName, &pipe, platform::kNpOpenMode, platform::kNpPipeMode,
                                  kBufferSize, kBufferSize, 5000);
      rc != platform::kNoError) {
    reportPipeError(rc);
    return 2;
  }
  if (const platform::Os2Error rc = pipeclient::startTalvor(block, pipe);
      rc != platform::kNoError) {
    writeText(kStandardOutputText,
              pipeclient::formatText("DosExecPgm failed with return code: %u\n",
                                     static_cast<unsigned>(rc)));
    platform::DosClose(pipe);
    return 8;
  }
  // reportPipeError is passed in as the callback for errors met while connecting; the final
  // failure gets its own message on standard error.
  if (pipeclient::connectWithRetries(pipe, pipeclient::kTubedemoRetries, reportPipeError) !=
      platform::kNoError) {
    writeText(kStandardErrorText,
              pipeclient::formatText(
                  "TUBEDEMO: Unable to Connect to Named Pipe %s.  Program aborted.\n", pipeName));
    platform::DosClose(pipe);
    return 1;
  }
  writeText(kStandardOutputText, "Connection made...\n");

  // relay takes no sizes and assumes kBufferSize bytes for each buffer, so both allocations must
  // use that constant.
  char* input = static_cast<char*>(std::calloc(kBufferSize, 1));
  if (input == nullptr) {
    writeText(kStandardOutputText, "Cannot allocate Read Buffer for STDIN");
    return 2;
  }
  char* reply = static_cast<char*>(std::calloc(kBufferSize, 1));
  if (reply == nullptr) {
    writeText(kStandardOutputText, "Cannot allocate Received Buffer for STDOUT");
    std::free(input);
    return 2;
  }
  relay(pipe, input, reply);
  std::free(reply);
  std::free(input);
  platform::DosClose(pipe);
  return 0;
}

}  // namespace pipedemo
