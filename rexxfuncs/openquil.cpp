// OPENQUIL(pipename): creates the pipe, starts the interpreter on it and returns the handle as
// decimal text and one blank, or a text that says what failed.
#include "pipeclient/argument_block.h"
#include "pipeclient/connection.h"
#include "pipeclient/talvor_start.h"
#include "platform/named_pipe.h"
#include "rexxfuncs/quillink.h"
#include "rexxfuncs/result_texts.h"
#include "rexxfuncs/rexx_result.h"

#include <cstring>
#include <string_view>

namespace {

constexpr std::size_t kArgumentBlockSize = 255;

std::string openPipe(ULONG argc, PRXSTRING argv) {
  using namespace platform;
  // A missing argument, a name the block cannot hold, or one a zero byte would cut short.
  if (argc < 1 || argv[0].strptr == nullptr) return rexxfuncs::makePipeErrorText(kInvalidParameter);
  const std::string_view name(argv[0].strptr, argv[0].strlength);
  char block[kArgumentBlockSize];
  if (name.find('\0') != std::string_view::npos ||
      !pipeclient::buildArgumentBlock(name, block, sizeof block))
    return rexxfuncs::makePipeErrorText(kInvalidParameter);

  Hpipe pipe = 0;
  if (const Os2Error rc = DosMakeNmPipe(pipeclient::pipeNameOf(block), &pipe, kNpOpenMode,
                                        kNpPipeMode, 4096, 4096, 5000);
      rc != kNoError)
    return rexxfuncs::makePipeErrorText(rc);
  if (const Os2Error rc = pipeclient::startTalvor(block, pipe); rc != kNoError) {
    closeNamedPipe(pipe);
    return rexxfuncs::startErrorText(rc);
  }
  if (pipeclient::connectWithRetries(pipe, pipeclient::kOpenquilRetries, nullptr) != kNoError) {
    closeNamedPipe(pipe);
    return std::string(rexxfuncs::kNoConnection);
  }
  return rexxfuncs::handleText(pipe);
}

}  // namespace

APIRET APIENTRY OPENQUIL(PCSZ /*name*/, ULONG argc, PRXSTRING argv, PCSZ /*queueName*/,
                         PRXSTRING result) {
  try {
    rexxfuncs::clearResult(result);
    rexxfuncs::setResultText(result, openPipe(argc, argv));
  } catch (...) {
    // Only memory can run out here; the interpreter must never see an exception.
    result->strlength = 0;
  }
  return 0;
}
