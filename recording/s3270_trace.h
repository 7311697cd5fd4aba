// s3270's trace file (s3270 -trace) read into a recording. Of its lines only two kinds
// count, and every other line is passed over:
//
//   20270104.184252.486 RCVD DO TN3270E         a time stamp (date.time.milliseconds) begins
//                                               the line of each event; the last one seen
//                                               dates the bytes that follow it
//   < 0x0   fffd28                              bytes read from the host, as hex, at an
//   > 0x20  0a02e500ffef                        offset; ">" the bytes sent to it
//
// The bytes are those of the connection itself (telnet framing included), so they give the
// records, their TN3270E headers and the negotiation exactly. Only the first connection is
// read: a second "Connected to" line ends it. Of the time-stamped lines, the first of
// "RCVD disconnect" (the host closed) and "SENT disconnect" (s3270 did) says who closed the
// connection; with neither it is left unknown. Non-display fields the terminal sent are masked.
//
//   Recording r;
//   RecordingError e;
//   if (!importS3270Trace(text, r, e)) print(e.text());   // "line 12: bad hex"
#pragma once

#include <string_view>

#include "recording/recording.h"
#include "recording/recording_parser.h"

namespace recording {

// True when the text begins as an s3270 trace does (a time-stamped "Trace started" line).
bool looksLikeS3270Trace(std::string_view text);

bool importS3270Trace(std::string_view text, Recording& out, RecordingError& error);

}  // namespace recording
