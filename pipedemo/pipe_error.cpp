/*
 * Turns the error code of a pipe operation into a message for the user. A fixed table supplies the
 * known texts, and a formatted fallback carries the number of a code that is not listed. The
 * reporting function sends the result through writeText, so the "\n" in each text leaves as CR LF.
 */
#include "pipedemo/pipe_error.h"

#include "pipedemo/text_output.h"

#include "pipeclient/format_text.h"

namespace pipedemo {

namespace {

struct PipeErrorText {
  platform::Os2Error code;
  const char* text;
};

constexpr PipeErrorText kTexts[] = {
    {1, "*** Error *** Invalid Function!\n"},
    {3, "*** Error *** Pipe Not Opened - Path Not Found!\n"},
    {5, "*** Error *** Access Denied!\n"},
    {6, "*** Error *** Invalid Handle!\n"},
    {8, "*** Error *** Insufficient Memory to Open Pipe!\n"},
    {26, "*** Error *** Not DOS Disk!\n"},
    {33, "*** Error *** Lock Violation!\n"},
    {84, "*** Error *** Pipe Not Opened - Out of Structures!\n"},
    {87, "*** Error *** Invalid Pipe Parameter!\n"},
    {95, "*** Error *** Interrupt Waiting for Pipe!\n"},
    {109, "*** Error *** Broken Pipe!\n"},
    {121, "*** Error *** Time Out Waiting for Pipe!\n"},
    {230, "*** Error *** Bad Pipe!\n"},
    {231, "*** Error *** Pipe Busy!\n"},
    {233, "*** Error *** Not Connected!\n"},
};

}  // namespace

// Searches the table from the top; its codes are all different, so their order does not matter.
// Code 109 gives the "Broken Pipe!" text, while 2 has no entry and gives the fallback ending in
// "Error code: 2."
std::string pipeErrorText(platform::Os2Error code) {
  for (const PipeErrorText& t : kTexts) {
    if (t.code == code) return t.text;
  }
  return pipeclient::formatText("*** Unknown Pipe Error ***!\nError code: %u.\n",
                                static_cast<unsigned>(code));
}

void reportPipeError(platform::Os2Error code) {
  writeText(kStandardOutputText, pipeErrorText(code));
}

}  // namespace pipedemo
