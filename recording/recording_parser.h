// Reads the text form of a recording (docs/talvor-recording.5) into a Recording. It does no
// I/O and checks the form only: each line's words, hex and header, the header before the
// first record, times that never go back. Whether the records are sound 3270 data is
// recording_check.h's business.
//
//   Recording r;
//   RecordingError e;
//   if (!parseRecording(text, r, e)) print(e.text());   // "line 7: bad hex digit 'G'"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "recording/recording.h"

namespace recording {

struct RecordingError {
  size_t line = 0;  // 1-based; 0 for the file as a whole
  std::string why;

  std::string text() const;
};

// The longest record or telnet line accepted, in bytes.
inline constexpr size_t kMaxLineBytes = 65536;
// Time offsets stop here (about 11.5 days).
inline constexpr uint64_t kMaxOffsetMs = 1'000'000'000;

bool parseRecording(std::string_view text, Recording& out, RecordingError& error);

}  // namespace recording
