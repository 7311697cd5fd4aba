#include "recording/s3270_trace.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "recording/trace_digits.h"
#include "recording/wire_capture.h"

namespace recording {

namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// "20270104.184252.486 ": milliseconds since 1970, or nothing when the line has no stamp.
std::optional<int64_t> stamp(std::string_view line) {
  if (!digits(line, 0, 8) || line.size() < 20 || line[8] != '.' || !digits(line, 9, 6) ||
      line[15] != '.' || !digits(line, 16, 3) || line[19] != ' ')
    return std::nullopt;
  int64_t days = daysFromCivil(number(line, 0, 4), number(line, 4, 2), number(line, 6, 2));
  int64_t ms = ((number(line, 9, 2) * 60 + number(line, 11, 2)) * 60 + number(line, 13, 2)) * 1000 +
               number(line, 16, 3);
  return days * 86400000 + ms;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of a hex line ("< 0x20  0a02e5..."); false with the reason when it is not one.
bool hexLine(std::string_view line, std::vector<uint8_t>& bytes, std::string& why) {
  size_t i = 4;  // after "< 0x"
  while (i < line.size() && hexDigit(line[i]) >= 0) ++i;
  if (i == 4 || i >= line.size() || line[i] != ' ') {
    why = "a hex line wants an offset (0x...) and then the bytes";
    return false;
  }
  while (i < line.size() && line[i] == ' ') ++i;
  size_t end = line.size();
  while (end > i && (line[end - 1] == ' ' || line[end - 1] == '\r')) --end;
  if (end == i || (end - i) % 2 != 0) {
    why = "a hex line wants its bytes as pairs of hex digits";
    return false;
  }
  bytes.clear();
  for (size_t k = i; k < end; k += 2) {
    int high = hexDigit(line[k]), low = hexDigit(line[k + 1]);
    if (high < 0 || low < 0) {
      why = "bad hex digit in \"" + std::string(line.substr(k, 2)) + "\"";
      return false;
    }
    bytes.push_back(uint8_t(high << 4 | low));
  }
  return true;
}

}  // namespace

bool looksLikeS3270Trace(std::string_view text) {
  size_t end = text.find('\n');
  std::string_view first = text.substr(0, end);
  return stamp(first).has_value() && first.find("Trace started") != std::string_view::npos;
}

bool importS3270Trace(std::string_view text, Recording& out, RecordingError& error) {
  WireCapture capture;
  std::optional<int64_t> now, start;
  uint64_t offset = 0;
  int connections = 0;
  bool any = false;
  Ender closedBy = Ender::Unknown;
  std::vector<uint8_t> bytes;
  size_t lineNumber = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    if (std::optional<int64_t> t = stamp(line)) {
      now = t;
      if (line.find(" Connected to ") != std::string_view::npos && ++connections > 1) break;
      // Whichever side disconnected first closed the connection.
      if (closedBy == Ender::Unknown && line.ends_with(" RCVD disconnect")) closedBy = Ender::Host;
      if (closedBy == Ender::Unknown && line.ends_with(" SENT disconnect"))
        closedBy = Ender::Terminal;
      continue;
    }
    bool host = line.starts_with("< 0x");
    if (!host && !line.starts_with("> 0x")) continue;
    std::string why;
    if (!hexLine(line, bytes, why)) {
      error = {lineNumber, why};
      return false;
    }
    if (!now) {
      error = {lineNumber, "bytes before the first time-stamped line"};
      return false;
    }
    if (!start) start = now;
    // Times never go back in a recording, even when the clock did.
    uint64_t at = *now > *start ? uint64_t(*now - *start) : 0;
    if (at > kMaxOffsetMs) {
      error = {lineNumber, "more than " + std::to_string(kMaxOffsetMs / 1000) +
                               " seconds after the trace's first bytes"};
      return false;
    }
    offset = std::max(offset, at);
    if (host) {
      capture.fromHost(bytes, offset);
    } else {
      capture.toHost(bytes, offset);
    }
    any = true;
  }
  if (!any) {
    error = {0, "no bytes of a connection: the trace holds no \"< 0x\" or \"> 0x\" lines"};
    return false;
  }
  out = maskedRecording(capture);
  out.ended = closedBy;
  return true;
}

}  // namespace recording
