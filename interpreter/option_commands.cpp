/*
 * Carries out the option lines by looking at the second character, or at a leading '?'. Each
 * handler changes or reads the shared InterpreterState and answers on its output handle. The
 * dispatcher first tries the options that work on every channel, then turns away the rest on a
 * pipe, and only after that reaches the ones meant for a screen or file. This order lets the later
 * handlers assume that they are not on a pipe.
 */
#include "interpreter/option_commands.h"

#include <string>

#include "interpreter/command_log.h"
#include "interpreter/help_screens.h"
#include "interpreter/protected_parameter.h"
#include "interpreter/replies.h"
#include "interpreter/session_list.h"
#include "interpreter/timed_wait.h"

namespace interpreter {

namespace {

constexpr char kVersionLine[] = "TALVOR ver 1.00 for Linux, by the talvor project\r\n";

// The second argument must be a capital letter. For 'D' the lower-case form is 68 - 65 + 97 = 100,
// which is 'd'.
bool letterIs(char c, char upper) {
  return c == upper || c == upper - 'A' + 'a';
}

void reply(const InterpreterState& state, std::string_view text) {
  writeReply(state.outputHandle, text);
}

std::string delimiterText(char delimiter) {
  // The cast through unsigned char keeps a byte such as E9 from printing as ffffffe9 where char is
  // signed. A double quote gives '"' (Hex value: 22).
  return formatText("'%c' (Hex value: %x)", delimiter,
                    static_cast<unsigned>(static_cast<unsigned char>(delimiter)));
}

void setDelimiter(InterpreterState& state) {
  // Exactly one character is taken, directly after the letter: "-D;" selects the semicolon, and a
  // space would be accepted too. For a bare "-D" this reads the terminating zero.
  const char next = state.commandLine.text[2];
  if (next == '\0' || next == '\n') {
    reply(state, formatText("INVDELIM: No valid delimiter character supplied.  "
                            "Delimiter remains: %c\r\n",
                            state.delimiter));
    return;
  }
  state.delimiter = next;
  reply(state, "VALDELIM: Data string delimiter now set to: " + delimiterText(next) + "\r\n");
}

void showStatus(const InterpreterState& state) {
  std::string statusText =
      "Data string delimiter currently: " + delimiterText(state.delimiter) + "\r\n";
  statusText += state.echoOn ? "Command Echo is On\r\n" : "Command Echo is Off\r\n";
  statusText += state.autoWaitOn ? "AutoWait is On\r\n" : "AutoWait is Off\r\n";
  if (state.loggingOn) {
    statusText += "Command Logging is On to file " + state.logFileName + "\r\n";
  } else {
    statusText += "Command Logging is Off\r\n";
  }
  // The sessions go into the same text, so the whole status leaves in one write.
  listHostSessions(statusText);
  reply(state, statusText);
}

void toggleEcho(InterpreterState& state) {
  if (state.channelKind == ChannelKind::Pipe) {
    // Echo is forced off here and not merely left unchanged, so it is off after this command
    // whatever it was before.
    state.echoOn = false;
    reply(state, "NOECHOAV: Command -e not supported for piped output.\r\n");
    return;
  }
  state.echoOn = !state.echoOn;
  reply(state, state.echoOn ? "ECHOISON: Echo is now ON.\r\n" : "ECHOSOFF: Echo is now OFF.\r\n");
}

void toggleAutoWait(InterpreterState& state) {
  state.autoWaitOn = !state.autoWaitOn;
  reply(state, state.autoWaitOn ? "AUTOWSON: AutoWait is now ON.\r\n"
                                : "AUTOWOFF: AutoWait is now OFF.\r\n");
}

void blankScreen(InterpreterState& state) {
  if (state.channelKind == ChannelKind::Device) {
    writeScreen("\x1b[2J");
    return;
  }
  // Reached for file input only, because dispatchOption answers -B on a pipe itself.
  reply(state, formatText("CMDNTAVL: Command %s not supported for file input.\r\n",
                          state.commandLine.text));
  state.lineStatus = -1;
}

}  // namespace

void dispatchOption(InterpreterState& state) {
  char* line = state.commandLine.text;
  // An empty line gives a zero letter, which matches no option and ends in the "unused option"
  // reply.
  const char letter = line[0] == '\0' ? '\0' : line[1];

  if (letterIs(letter, 'D')) return setDelimiter(state);
  if (letterIs(letter, 'S')) return showStatus(state);
  if (letterIs(letter, 'V')) return reply(state, kVersionLine);
  if (letterIs(letter, 'E')) return toggleEcho(state);
  if (letterIs(letter, 'L')) return switchCommandLog(state);
  if (letterIs(letter, 'W')) return timedWait(state.outputHandle, line, state.channelKind);
  if (letterIs(letter, 'A')) return toggleAutoWait(state);

  // Must stand after the options above and before those below, which write screens or prompt the
  // user. The two replies separate options known elsewhere from unknown ones.
  if (state.channelKind == ChannelKind::Pipe) {
    if (line[0] == '?' || letterIs(letter, 'C') || letterIs(letter, 'B') || letterIs(letter, 'P')) {
      reply(state, formatText("CMDNTAVL: Command %s not supported for piped output.\r\n", line));
    } else {
      reply(state, formatText("UNAVLOPT: Unused option code: %s\r\n", line));
    }
    return;
  }
  if (line[0] == '?') return showHelp(state.inputHandle, state.outputHandle);
  if (letterIs(letter, 'C')) return showCodeList(state.outputHandle);
  if (letterIs(letter, 'B')) return blankScreen(state);
  if (letterIs(letter, 'P'))
    return promptProtectedParameter(state.protectedParameter, state.outputHandle);

  reply(state, formatText("UNAVLOPT: Unused option code: %s\r\nFor a list of available options "
                          "and other help enter a '?'.\r\n",
                          line));
  // Marks the line as failed in the state; the pipe branch above reports an unknown option by its
  // reply alone.
  state.lineStatus = -1;
}

}  // namespace interpreter
