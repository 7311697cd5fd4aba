// What talvor-host --replay and --check take: a recording, or a trace that reads into one,
// told apart by its first line ("talvor-recording 1", s3270's time-stamped "Trace started",
// or a line of this project's data-stream trace). No I/O: the text comes in.
//
//   Recording r;
//   RecordingError e;
//   if (!readRecordingSource(text, r, e)) print(e.text());
#pragma once

#include <string_view>

#include "recording/recording.h"
#include "recording/recording_parser.h"

namespace recording {

enum class SourceFormat : uint8_t { Recording, TalvorTrace, S3270Trace };

// Anything that is neither trace is taken for a recording, whose parser says what is wrong.
SourceFormat sourceFormat(std::string_view text);

bool readRecordingSource(std::string_view text, Recording& out, RecordingError& error);

}  // namespace recording
