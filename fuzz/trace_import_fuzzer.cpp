// The trace importers on arbitrary text (s3270's -trace and this project's trace=, whichever
// the first line names, and each one forced): no crash, a reason for every refusal, and what
// they accept within a recording's caps, sound enough to be followed and checked as replay
// and --check use it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "recording/recording_check.h"
#include "recording/recording_source.h"
#include "recording/s3270_trace.h"
#include "recording/screen_follower.h"
#include "recording/talvor_trace.h"

using namespace recording;

namespace {

void use(bool read, const Recording& r, const RecordingError& error) {
  if (!read) {
    if (error.why.empty()) std::abort();
    return;
  }
  for (const RecordLine& l : r.lines) {
    if (l.offsetMs > kMaxOffsetMs) std::abort();
    for (size_t mark : l.marks)
      if (mark > l.bytes.size()) std::abort();
  }
  (void)checkRecording(r);
  ScreenFollower follower(r);
  for (const RecordLine& l : r.lines)
    if (l.direction == Direction::Host) (void)follower.host(l);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Recording r;
  RecordingError error;
  if (sourceFormat(text) != SourceFormat::Recording)
    use(readRecordingSource(text, r, error), r, error);
  r = {};
  error = {};
  use(importS3270Trace(text, r, error), r, error);
  r = {};
  error = {};
  use(importTalvorTrace(text, r, error), r, error);
  return 0;
}
