#include "interpreter/ehllapi_executor.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ehllapi/command_split.h"
#include "ehllapi/data_expansion.h"
#include "ehllapi/function_table.h"
#include "ehllapi/hllapi.h"
#include "interpreter/automation.h"
#include "interpreter/command_names.h"
#include "interpreter/host_wait.h"
#include "interpreter/interpreter_state.h"
#include "interpreter/parms_in_force.h"
#include "interpreter/replies.h"
#include "interpreter/screen_rows.h"
#include "platform/handle_kinds.h"

namespace interpreter {

// The command line's language, which macros of the library read too.
using ehllapi::DataExpansion;
using ehllapi::expandDataString;
using ehllapi::kExpansionCapacity;
using ehllapi::leadingDecimal16;
using ehllapi::SplitCommand;
using ehllapi::splitCommandLine;

namespace {

// The working storage of one call, cleared at its start.
struct Buffers {
  // Goes to the call holding the expanded data and comes back holding what the host interface
  // returned.
  char dataArea[kDataAreaSize] = {};
  // Stays as sent after the call, as the reference for detecting a change in dataArea.
  char expansion[kExpansionCapacity] = {};
  // Must start as zero bytes: runAutoWait appends after the text it finds here.
  char message[kMessageCapacity] = {};
  // The extra byte stays zero, so a copy of kLineLimit characters is still terminated.
  char commandCopy[kLineLimit + 1] = {};
};

// The reply being composed; what does not fit the 4096-byte report buffer is cut.
class Report {
 public:
  void append(std::string_view text) {
    // Cannot wrap below zero, because text_ never grows past kReportSize. With 4090 bytes held, a
    // 10-byte text has room for 6 and loses its last 4.
    const std::size_t room = kReportSize - text_.size();
    text_.append(text.substr(0, text.size() < room ? text.size() : room));
  }
  std::string_view text() const { return text_; }

 private:
  std::string text_;
};

// The text ends at the first zero byte, or at capacity when the area is full and has none.
std::string_view asText(const char* area, std::size_t capacity) {
  return {area, ::strnlen(area, capacity)};
}

std::int16_t refuse(platform::Handle outputHandle, const std::string& message) {
  writeReply(outputHandle, message);
  return -1;
}

void refuseMissingData(platform::Handle outputHandle, ChannelKind channelKind) {
  if (channelKind == ChannelKind::Device) {
    writeScreen("The EHLLAPI interface requires additional parameters for this command.\r\n");
    writeScreen("Please check the EHLLAPI reference documentation for more information.\r\n");
  } else {
    writeReply(outputHandle,
               "INSFPARM: Insufficient number of parameters included in command.\r\n");
  }
}

// A LENGTH or PSP token: its leading digits when it begins with one, else the default.
bool readNumberToken(const char* token, std::uint16_t* word, platform::Handle outputHandle) {
  // A missing or non-numeric token leaves *word alone and counts as success, so the caller must
  // store the default there first.
  if (token == nullptr || *token < '0' || *token > '9') return true;
  const std::optional<std::uint16_t> value = leadingDecimal16(token);
  if (!value) {
    writeReply(outputHandle,
               formatText("NUMRANGE: Number out of range (0 to 65535): %s\r\n", token));
    return false;
  }
  *word = *value;
  return true;
}

// The function: leading digits, or a text name; -1 when unknown. Digits are read only while
// the value can still be valid, so a number too large for 16 bits never wraps into one.
long resolveFunction(char* fnum) {
  // An empty function field also takes this path, since its zero byte sorts below '0'.
  if (fnum[0] < '0' || fnum[0] > '9') return lookUpCommandName(fnum);
  long function = 0;
  for (const char* p = fnum; *p >= '0' && *p <= '9' && function <= ehllapi::kHighestFunctionNumber;
       ++p) {
    function = function * 10 + (*p - '0');
  }
  return function;
}

// What one call did, as the reply tells it.
struct CallOutcome {
  // Refers to the function table entry and is not a copy.
  const ehllapi::FunctionFacts& function;
  std::uint16_t returnCode;
  // The length handed to the call, which overwrites its own length argument; the two are compared
  // to decide whether a new length is reported.
  std::uint16_t lengthBefore;
  std::uint16_t lengthAfter;
  bool dataChanged;
  // A view into Buffers::dataArea, valid only while that call's buffers exist and stay unchanged.
  std::string_view returnedData;  // what is listed: empty when nothing is
  std::uint16_t startPosition;    // the PSP given
};

// The width of the connected session's rows; 0 when it cannot be learnt.
std::size_t connectedColumns() {
  // A blank session letter asks about the session currently connected. The query has its own area,
  // so the data still waiting to be listed is not overwritten.
  char status[kDataAreaSize] = {' '};
  std::uint16_t function = HLLAPI_QUERY_SESSION_STATUS;
  std::uint16_t length = 18;
  std::uint16_t position = 0;
  hllapiBounded(&function, status, sizeof status, &length, &position);
  if (position != HLLAPI_RC_OK) return 0;
  // The width is a 16-bit number, low byte first: bytes 84 00 (hexadecimal) give 132 columns.
  // Without the unsigned casts a byte such as 84 could be taken as negative and spoil the result.
  return static_cast<unsigned char>(status[13]) | static_cast<unsigned char>(status[14]) << 8;
}

// What the reply lists, in rows of the session's width when a terminal shows it: COPY_PS,
// and COPY_PS_TO_STR from the start of a row. A row holds a position's bytes for each column:
// two with EAB. Files and pipes get the bytes as they are.
std::string listedData(const CallOutcome& call, platform::Handle outputHandle) {
  const bool copiesRows =
      call.function.number == HLLAPI_COPY_PS || call.function.number == HLLAPI_COPY_PS_TO_STR;
  if (!copiesRows || call.returnedData.empty() ||
      platform::handleKind(outputHandle) != platform::HandleKind::Terminal)
    return std::string(call.returnedData);
  const std::size_t columns = connectedColumns();
  if (columns == 0) return std::string(call.returnedData);
  if (call.function.number == HLLAPI_COPY_PS_TO_STR &&
      (call.startPosition == 0 || (call.startPosition - 1u) % columns != 0))
    return std::string(call.returnedData);
  return inRows(call.returnedData, columns * bytesPerPosition());
}

// Composes a single message: return code, returned length, then data, as in "0 5 HELLO". AutoWait
// runs before the write so that its error line can join the same message.
void replyOnPipe(const CallOutcome& call, Buffers& buffers, platform::Handle outputHandle,
                 bool autoWaitOn) {
  Report report;
  report.append(formatText("%u %u ", call.returnCode, call.lengthAfter));
  report.append(call.returnedData);
  if (autoWaitOn) {
    runAutoWait(call.function.number, buffers.message);
    // Adds nothing when the wait went well, since the message is then still empty.
    report.append(asText(buffers.message, sizeof buffers.message));
  }
  writeReply(outputHandle, report.text());
}

// Writes the result before AutoWait starts, so the user sees it while the wait is running; a wait
// error follows in a second write.
void reportOnConsole(const CallOutcome& call, Buffers& buffers, platform::Handle outputHandle,
                     bool autoWaitOn) {
  Report report;
  // Functions that return a status in the position get this line even for code 0.
  if (call.function.statusInPosition() || call.returnCode != 0) {
    report.append(formatText("EHLLAPI return code is %u, for command: %s\r\n", call.returnCode,
                             buffers.commandCopy));
  }
  if (call.lengthAfter != call.lengthBefore) {
    report.append(formatText("EHLLAPI returned length data: %u\r\n", call.lengthAfter));
  }
  // A screen copy is listed even when the returned bytes equal those sent; other functions need a
  // change in the data.
  if (call.function.number == HLLAPI_COPY_PS) {
    report.append(listedData(call, outputHandle));
    report.append("\r\n");
  } else if (call.lengthBefore != 0 && call.dataChanged) {
    report.append("EHLLAPI returned data:\r\n");
    report.append(listedData(call, outputHandle));
    report.append("\r\n");
  }
  writeReply(outputHandle, report.text());
  if (autoWaitOn && runAutoWait(call.function.number, buffers.message) != 0) {
    writeReply(outputHandle, asText(buffers.message, sizeof buffers.message));
  }
}

}  // namespace

std::int16_t runEhllapiCommand(char* commandLine, char delimiter,
                               std::string_view protectedParameter, platform::Handle outputHandle,
                               ChannelKind channelKind, bool autoWaitOn) {
  Buffers buffers;
  std::strncpy(buffers.commandCopy, commandLine, kLineLimit);

  const SplitCommand split = splitCommandLine(commandLine, delimiter);
  const long number = resolveFunction(split.fnum);
  const ehllapi::FunctionFacts* function =
      number < 0 ? nullptr : ehllapi::findFunction(static_cast<unsigned long>(number));
  if (function == nullptr) {
    return refuse(outputHandle, formatText("INVALCMD: Unknown Command - %s\r\n", split.fnum));
  }

  std::uint16_t length = 1;
  std::uint16_t position = 0;
  std::uint16_t dataLength = 1;
  bool lengthTokenPresent = false;
  if (split.dataString == nullptr) {
    if (function->takesData()) {
      refuseMissingData(outputHandle, channelKind);
      return -1;
    }
    buffers.expansion[0] = ' ';
    buffers.dataArea[0] = ' ';
  } else {
    const DataExpansion expansion =
        expandDataString(split.dataString, protectedParameter, buffers.expansion);
    if (expansion.tooLong) {
      return refuse(outputHandle, formatText("DATALONG: Data string longer than %zu "
                                             "bytes after expansion.\r\n",
                                             kExpansionCapacity));
    }
    dataLength = expansion.length;
    std::memcpy(buffers.dataArea, buffers.expansion, dataLength);
    length = dataLength;
    lengthTokenPresent = split.lengthToken != nullptr;
    if (!readNumberToken(split.lengthToken, &length, outputHandle)) return -1;
    if (!readNumberToken(split.pspToken, &position, outputHandle)) return -1;
    if (length > kDataAreaSize && function->lengthCountsReturn()) {
      return refuse(outputHandle,
                    formatText("LENLIMIT: Length %u exceeds the %zu-byte data area.\r\n", length,
                               kDataAreaSize));
    }
    if (split.waitString != nullptr &&
        waitForString(split.waitString, automation().waitLimitSeconds) == WaitEnd::RanOut) {
      std::fprintf(stderr, "WAITTIME: Wait string not seen within %u seconds: %s\r\n",
                   static_cast<unsigned>(automation().waitLimitSeconds), split.waitString);
      markLineFailed();
    }
  }

  CallOutcome call{*function, 0, length, 0, false, {}, position};
  std::uint16_t callFunction = function->number;
  if (function->number == HLLAPI_SET_SESSION_PARMS) {
    followSetSessionParms(std::string_view(buffers.dataArea, sizeof buffers.dataArea), length);
  }
  // A failure of the line's own call is explained on standard error by the library.
  hllapiExplained(&callFunction, buffers.dataArea, sizeof buffers.dataArea, &length, &position);
  call.returnCode = position;
  call.lengthAfter = length;
  if (function->number == HLLAPI_RESET_SYSTEM) followResetSystem(call.returnCode);

  // Unchanged: the first lengthBefore bytes still hold the data as sent, then zero bytes.
  const std::size_t compared =
      call.lengthBefore < kDataAreaSize ? call.lengthBefore : kDataAreaSize;
  for (std::size_t i = 0; i < compared && !call.dataChanged; ++i) {
    const char sent = i < dataLength ? buffers.expansion[i] : '\0';
    call.dataChanged = buffers.dataArea[i] != sent;
  }
  if (function->number == HLLAPI_COPY_PS) {
    call.returnedData = asText(buffers.dataArea, sizeof buffers.dataArea);
  } else if (call.lengthBefore != 0 && call.dataChanged) {
    call.returnedData = lengthTokenPresent ? std::string_view(buffers.dataArea, compared)
                                           : asText(buffers.dataArea, sizeof buffers.dataArea);
  }

  if (channelKind == ChannelKind::Pipe) {
    replyOnPipe(call, buffers, outputHandle, autoWaitOn);
  } else {
    reportOnConsole(call, buffers, outputHandle, autoWaitOn);
  }
  if (!function->succeeded(call.returnCode)) markLineFailed();
  return static_cast<std::int16_t>(call.returnCode);
}

}  // namespace interpreter
