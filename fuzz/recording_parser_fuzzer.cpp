// The recording parser on arbitrary text: no crash, every line it accepts within its caps;
// what it accepts is written again, read back to the same recording and checked, with every
// terminal record matched against itself as replay would.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "recording/record_match.h"
#include "recording/recording_check.h"
#include "recording/recording_parser.h"
#include "recording/recording_writer.h"
#include "recording/screen_follower.h"

using namespace recording;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Recording r;
  RecordingError error;
  if (!parseRecording(text, r, error)) {
    if (error.why.empty()) std::abort();
    return 0;
  }
  for (const RecordLine& l : r.lines) {
    if (l.bytes.size() > kMaxLineBytes || l.offsetMs > kMaxOffsetMs + 999) std::abort();
  }
  (void)checkRecording(r);
  // Written again (secrets kept, so nothing is masked away), it reads back the same.
  r.secretsKept = true;
  Recording again;
  if (!parseRecording(writeRecording(r), again, error)) std::abort();
  for (size_t i = 0; i < r.lines.size(); ++i) {
    RecordLine a = r.lines[i], b = again.lines[i];
    a.lineNumber = b.lineNumber = 0;
    if (!(a == b)) std::abort();
  }
  ScreenFollower follower(r);
  for (const RecordLine& l : r.lines) {
    if (l.direction == Direction::Host) (void)follower.host(l);
    if (l.direction != Direction::Client || !l.marks.empty()) continue;
    if (!matchRecord(l, l.bytes, MatchRule::Loose, follower.terminal()).matched) std::abort();
    if (!matchRecord(l, l.bytes, MatchRule::Strict, follower.terminal()).matched) std::abort();
  }
  return 0;
}
