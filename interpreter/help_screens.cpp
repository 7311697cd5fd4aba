#include "interpreter/help_screens.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "ehllapi/function_table.h"
#include "interpreter/replies.h"
#include "platform/file_services.h"

namespace interpreter {

namespace {

// The first entry is the ANSI sequence that clears the screen. The last one is the prompt that
// waitForEnter answers, so it has to stay at the end.
constexpr std::string_view kFirstPage[] = {
    "\x1b[2J",
    " \r\n",
    " \r\n",
    "    TALVOR sends commands to the IBM OS/2 Communication Manager EHLLAPI\r\n",
    "interface.  It allows batch or interactive (full screen or windowed) execution\r\n",
    "of EHLLAPI commands without additional programming.  These commands follow the\r\n",
    "pattern 'FNUM DATA_STRING LENGTH PSP WAIT_STRING'.  FNUM is a EHLLAPI command\r\n",
    "or function number.  WAIT_STRING is a string TALVOR expects to find in the \r\n",
    "connected presentation space before continuing with the next command.\r\n",
    "   The other parameters vary with the EHLLAPI command itself.  For example,\r\n",
    "\"3 TSO@E\" uses the SENDKEY function (function code 3) to send the characters\r\n",
    "'TSO' followed by an \"ENTER\" keystroke to the currently connected presentation\r\n",
    "space.  Other, non-EHLLAPI, commands affect TALVOR's operation (see below).\r\n",
    "   For information about EHLLAPI commands, see the IBM EHLLAPI documentation,\r\n",
    "\"IBM Operating System/2 Extended Edition Version 1.3 EHLLAPI Reference Manual\".\r\n",
    "For more information about TALVOR itself, please consult the TALVOR.DOC file\r\n",
    "included with this program.\r\n",
    "              --- Press Enter to continue --- \r\n",
};

// Starts by clearing the screen again, which removes the first page; this is why showHelp pauses
// before writing it.
constexpr std::string_view kSecondPage[] = {
    "\x1b[2J",
    "       \x1b[1mNon-EHLLAPI TALVOR commands include:\x1b[0m \r\n",
    "  -A    Toggle AutoWait (WAIT command issued automatically) on or off.\r\n",
    "  -B    Blank (clear) the TALVOR screen.\r\n",
    "  -C    List the EHLLAPI text commands and equivalent function codes.\r\n",
    "  -Dx   Change the data delimiter to the character specified by 'x'.\r\n",
    "  -E    Toggle Command Echo to screen on or off.\r\n",
    "  -L <filename> Log TALVOR commands to <filename> (default is TALVOR.QIL).\r\n",
    "  -P    Prompt for a protected (invisible) parameter.\r\n",
    "  -S    Show current Status including available sessions and delimiter.\r\n",
    "  -W <time value> Have TALVOR Wait until (or for) the value in <time value>.\r\n",
    "  -V    List the TALVOR version release level.\r\n",
    "  ?     Display this help information.\r\n",
    "  EXIT  Quit the TALVOR program.\r\n",
    "\r\n",
    // The maker's closing block.
    "Questions and comments about TALVOR are welcome: see the project's README for where\r\n",
    "to send them.\r\n",
    "Contact: the talvor project maintainers.\r\n",
    "Copyright (c) the talvor project contributors.  All rights reserved.\r\n",
};

constexpr std::string_view kCodeListHeading[] = {
    "\x1b[2J",
    "                 \x1b[1mTALVOR Commands and Function Codes\x1b[0m\r\n",
    " \r\n",
};

// The functions the code list shows, in the table's order: the 45 of the command language's
// own page, without the ones the PC emulators added.
constexpr auto kCodeList = [] {
  std::array<const ehllapi::FunctionFacts*, 45> rows{};
  std::size_t n = 0;
  for (const ehllapi::FunctionFacts& row : ehllapi::kFunctions) {
    if (row.inCodeList() && n < rows.size()) rows[n++] = &row;
  }
  return rows;
}();
static_assert(std::ranges::count_if(ehllapi::kFunctions,
                                    [](const ehllapi::FunctionFacts& row) {
                                      return row.inCodeList();
                                    }) == kCodeList.size(),
              "the code list has every function of its page");

constexpr std::size_t kCodeListRows = 15;
static_assert(kCodeList.size() == 3 * kCodeListRows, "three columns of functions");

// The parameter type is left open so that page arrays of different lengths can share this loop.
void writeLines(platform::Handle outputHandle, const auto& lines) {
  for (std::string_view line : lines) writeReply(outputHandle, line);
}

// A name filled with full stops up to its right-aligned number, width characters in all.
std::string codeListEntry(const ehllapi::FunctionFacts& entry, std::size_t width) {
  const std::string number = std::to_string(entry.number);
  std::string text(entry.name);
  // The name and number together must not exceed width, or the unsigned subtraction wraps and
  // append throws. A 7-letter name with number 3 in width 21 gets 21 - 7 - 1 = 13 full stops.
  text.append(width - entry.name.size() - number.size(), '.');
  return text + number;
}

// The pause between the pages: at a terminal the line the user ends with Enter is taken
// whole, so that nothing typed there becomes a command; elsewhere one character.
void waitForEnter() {
  // Stays 0 if the query leaves it unset.
  std::uint16_t type = 0;
  platform::DosQHandType(platform::kStandardInput, &type, nullptr);
  char line[512];
  // The low byte holds the kind of handle and the high byte carries flags, so the flags are masked
  // off before the comparison. From a redirected file only one byte may be taken, because the
  // following bytes are the next commands.
  const std::uint16_t want = (type & 0xFFu) == platform::kHandleTypeDevice ? sizeof line : 1;
  std::uint16_t count = 0;
  // The outcome is not examined: end of input or an error simply leads on to the second page.
  platform::DosRead(platform::kStandardInput, line, want, &count);
}

}  // namespace

void showHelp(platform::Handle inputHandle, platform::Handle outputHandle) {
  writeLines(outputHandle, kFirstPage);
  // Standard handles are numbered 0 to 2. A higher number means that input does not come from one
  // of them, so the help runs through without stopping.
  if (inputHandle <= platform::kStandardError) waitForEnter();
  writeLines(outputHandle, kSecondPage);
}

void showCodeList(platform::Handle outputHandle) {
  writeLines(outputHandle, kCodeListHeading);
  for (std::size_t row = 0; row < kCodeListRows; ++row) {
    writeReply(outputHandle, codeListEntry(*kCodeList[row], 21) + "  " +
                                 codeListEntry(*kCodeList[row + kCodeListRows], 25) + "  " +
                                 codeListEntry(*kCodeList[row + 2 * kCodeListRows], 25) + "\r\n");
  }
  writeReply(outputHandle, " \r\n");
}

}  // namespace interpreter
