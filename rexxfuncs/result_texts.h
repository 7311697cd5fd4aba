// QUILLINK's result texts, exactly as a REXX procedure receives them.
#pragma once

#include "platform/error_codes.h"
#include "platform/named_pipe.h"

#include <string>
#include <string_view>

namespace rexxfuncs {

inline constexpr std::string_view kNoConnection =
    "NOCONECT: Unable to establish connection to TALVOR via the pipe.\n";
inline constexpr std::string_view kTooFewArguments =
    "INCOPARM: SendQuil requires two parameters.\n";
inline constexpr std::string_view kHandleNotNumeric =
    "NOTNUMER: SendQuil requires a numeric pipe handle for its first parameter.\n";

// OPENQUIL's text for a failed creation of the pipe.
std::string makePipeErrorText(platform::Os2Error code);

// OPENQUIL's text for a failed start of the interpreter (ends with a line feed).
std::string startErrorText(platform::Os2Error code);

// SENDQUIL's text for a failed transaction.
std::string transactionErrorText(platform::Os2Error code);

// OPENQUIL's success: the handle and one blank.
std::string handleText(platform::Hpipe handle);

}  // namespace rexxfuncs
