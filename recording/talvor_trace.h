// This project's data-stream trace (the session option trace=, $TALVOR_TRACE) read back into
// a recording. Each line is "HH:MM:SS.mmm D words", D being "<" from the host, ">" to it and
// "." a note; the words are turned back into the bytes that gave them:
//
//   18:59:01.845 < DO TN3270E                      telnet negotiation and commands, and
//   18:59:01.846 > SB TN3270E 02 07 49 42 ...      subnegotiations from their hex
//   18:59:01.846 < BIND-IMAGE 31 01 03 03 ...      BIND and UNBIND from their hex
//   18:59:01.848 < EraseWrite WCC(reset) SBA(1,1) SF(protected) 'READY' IC
//   18:59:01.848 > Enter cursor(9,19) SBA(8,17) 'DEMO' SBA(9,17) (2 hidden)
//
// A trace keeps less than the wire carried, and the recording is as near as the words allow:
// TN3270E headers are made afresh (3270-DATA, no response asked for, sequence numbers from 0),
// so the terminal's responses are left out; text is taken in code page 037, an unprintable
// character that the trace showed as "." is a period; hidden characters are blanks from the
// host and, from the terminal, a mark; MF keeps none of its pairs; a query reply keeps only
// the reply codes. Notes are passed over, but a second "connected" ends the session read, and
// "disconnected: the host closed the connection" or "disconnected: closed by the application"
// says who closed it (any other end leaves that unknown). A
// line whose words cannot be turned back (a hex dump the trace cut short, SSCP-LU data, a
// file transfer) is refused with its number.
//
//   Recording r;
//   RecordingError e;
//   if (!importTalvorTrace(text, r, e)) print(e.text());   // "line 9: ..."
#pragma once

#include <string_view>

#include "recording/recording.h"
#include "recording/recording_parser.h"

namespace recording {

// True when the first line is one of the trace's ("18:59:01.844 . session to ...").
bool looksLikeTalvorTrace(std::string_view text);

bool importTalvorTrace(std::string_view text, Recording& out, RecordingError& error);

}  // namespace recording
