// SENDQUIL(handle, command): one transaction with the interpreter, whose reply is the result;
// the command "closepipe" closes the pipe instead.
#include "platform/named_pipe.h"
#include "rexxfuncs/handle_text.h"
#include "rexxfuncs/quillink.h"
#include "rexxfuncs/result_texts.h"
#include "rexxfuncs/rexx_result.h"

#include <cstring>
#include <string_view>

namespace {

constexpr std::size_t kReplySize = 4096;
constexpr std::string_view kClosePipe = "closepipe";

// The transaction; true when the reply segment has become the result.
bool transact(ULONG argc, PRXSTRING argv, char* segment, PRXSTRING result) {
  using namespace platform;
  using rexxfuncs::HandleTextKind;
  if (argc < 2 || argv[1].strptr == nullptr) {
    rexxfuncs::setResultText(result, rexxfuncs::kTooFewArguments);
    return false;
  }
  const rexxfuncs::ParsedHandle parsed =
      rexxfuncs::parseHandleText(argv[0].strptr, argv[0].strlength);
  if (parsed.kind == HandleTextKind::NotNumeric) {
    rexxfuncs::setResultText(result, rexxfuncs::kHandleNotNumeric);
    return false;
  }
  const std::string_view command(argv[1].strptr, argv[1].strlength);
  // Only a pipe that OPENQUIL made in this process and that is still open is ever touched.
  const bool ownPipe = parsed.kind == HandleTextKind::Number && isOwnNamedPipe(parsed.handle);
  if (command == kClosePipe) {
    if (ownPipe) closeNamedPipe(parsed.handle);
    result->strlength = 0;  // an empty result
    return false;
  }
  std::memset(segment, 0, kReplySize);
  std::size_t received = 0;
  const Os2Error rc = ownPipe ? DosTransactNmPipe(parsed.handle, command.data(), command.size(),
                                                  segment, kReplySize, &received)
                              : kInvalidHandle;
  if (rc != kNoError) {
    rexxfuncs::setResultText(result, rexxfuncs::transactionErrorText(rc));
    return false;
  }
  result->strptr = segment;
  result->strlength = received;
  return true;
}

}  // namespace

APIRET APIENTRY SENDQUIL(PCSZ /*name*/, ULONG argc, PRXSTRING argv, PCSZ /*queueName*/,
                         PRXSTRING result) {
  auto* segment = static_cast<char*>(RexxAllocateMemory(kReplySize));
  if (segment == nullptr) {
    rexxfuncs::setResultText(result, rexxfuncs::transactionErrorText(platform::kNotEnoughMemory));
    return 0;
  }
  bool handedOver = false;
  try {
    handedOver = transact(argc, argv, segment, result);
  } catch (...) {
    result->strlength = 0;  // the interpreter must never see an exception
  }
  if (!handedOver) RexxFreeMemory(segment);
  return 0;
}
