#include "recording/recording_parser.h"

#include <charconv>
#include <vector>

#include "recording/recording_words.h"
#include "tn3270/tn3270e_codes.h"

namespace recording {

std::string RecordingError::text() const {
  return line ? "line " + std::to_string(line) + ": " + why : why;
}

namespace {

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string shown(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x21 && u < 0x7F) return std::string("'") + c + "'";
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", u);
  return buf;
}

// "+S.mmm": seconds and milliseconds from the start.
bool parseOffset(std::string_view w, uint64_t& ms, std::string& why) {
  why = "the time must be +SECONDS.MILLISECONDS, not '" + std::string(w) + "'";
  if (w.size() < 6 || w[0] != '+') return false;
  size_t dot = w.find('.');
  if (dot == std::string_view::npos || dot < 2 || w.size() - dot - 1 != 3) return false;
  uint64_t seconds = 0, millis = 0;
  auto a = std::from_chars(w.data() + 1, w.data() + dot, seconds);
  auto b = std::from_chars(w.data() + dot + 1, w.data() + w.size(), millis);
  if (a.ec != std::errc() || a.ptr != w.data() + dot) return false;
  if (b.ec != std::errc() || b.ptr != w.data() + w.size()) return false;
  if (seconds > kMaxOffsetMs / 1000) {
    why = "the time " + std::string(w) + " is too far from the start";
    return false;
  }
  ms = seconds * 1000 + millis;
  return true;
}

// "[TTRRSSNNNN]": data type, request flag, response flag, sequence number.
bool parseHeader(std::string_view w, tn3270::tn3270e::Header& h, std::string& why) {
  why = "a TN3270E record needs its header as [10 hex digits], not '" + std::string(w) + "'";
  if (w.size() != 12 || w.front() != '[' || w.back() != ']') return false;
  uint8_t b[5];
  for (size_t i = 0; i < 5; ++i) {
    int hi = hexValue(w[1 + 2 * i]), lo = hexValue(w[2 + 2 * i]);
    if (hi < 0 || lo < 0) return false;
    b[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  h = {b[0], b[1], b[2], static_cast<uint16_t>(b[3] << 8 | b[4])};
  return true;
}

// Hex pairs, in words of any length; kMark stands for a field's contents.
bool parseBytes(const std::vector<std::string_view>& ws, size_t from, RecordLine& r,
                std::string& why) {
  for (size_t k = from; k < ws.size(); ++k) {
    std::string_view w = ws[k];
    for (size_t i = 0; i < w.size(); ++i) {
      if (w[i] == kMark) {
        r.marks.push_back(r.bytes.size());
        continue;
      }
      int hi = hexValue(w[i]);
      if (hi < 0) {
        why = "bad hex digit " + shown(w[i]);
        return false;
      }
      if (i + 1 >= w.size() || hexValue(w[i + 1]) < 0) {
        why = i + 1 >= w.size() ? "odd number of hex digits in '" + std::string(w) + "'"
                                : "bad hex digit " + shown(w[i + 1]);
        return false;
      }
      if (r.bytes.size() >= kMaxLineBytes) {
        why = "longer than " + std::to_string(kMaxLineBytes) + " bytes";
        return false;
      }
      r.bytes.push_back(static_cast<uint8_t>(hi << 4 | hexValue(w[i + 1])));
      ++i;
    }
  }
  return true;
}

class Reader {
 public:
  Reader(Recording& out, RecordingError& error) : out_(out), error_(error) {}

  bool line(size_t number, std::string_view text) {
    number_ = number;
    std::vector<std::string_view> ws = words(text);
    if (ws.empty() || ws[0].front() == '#') return true;
    if (!started_) {
      if (ws.size() != 2 || std::string(ws[0]) + " " + std::string(ws[1]) != kFirstLine)
        return fail("not a recording: the first line must be '" + std::string(kFirstLine) + "'");
      started_ = true;
      return true;
    }
    if (ended_) return fail("nothing but comments may follow '" + std::string(kKeyEnded) + "'");
    if (std::optional<Direction> d = directionFromWord(ws[0])) return record(*d, ws);
    if (ws[0] == kKeyEnded) return endedLine(ws);
    return headerLine(ws);
  }

  bool finish() {
    if (!started_) {
      number_ = 0;
      return fail("not a recording: the file is empty");
    }
    if (!records_) return checkHeader();
    return true;
  }

 private:
  bool fail(std::string why) {
    error_ = {number_, std::move(why)};
    return false;
  }

  bool headerLine(const std::vector<std::string_view>& ws) {
    std::string key(ws[0]);
    if (records_)
      return fail("'" + key + "' is neither a direction nor allowed after the first record");
    auto once = [&](bool& seen) {
      if (seen) return fail("'" + key + "' given twice");
      seen = true;
      return true;
    };
    auto oneValue = [&] {
      if (ws.size() != 2) return fail("'" + key + "' takes one value");
      return true;
    };
    if (ws[0] == kKeyTerminal) {
      if (!once(terminal_) || !oneValue()) return false;
      out_.terminalType = std::string(ws[1]);
    } else if (ws[0] == kKeyLu) {
      if (!once(lu_) || !oneValue()) return false;
      out_.lu = std::string(ws[1]);
    } else if (ws[0] == kKeyTn3270e) {
      if (!once(tn3270e_) || !oneValue()) return false;
      if (ws[1] != "yes" && ws[1] != "no") return fail("'tn3270e' is yes or no");
      out_.tn3270e = ws[1] == "yes";
    } else if (ws[0] == kKeyFunctions) {
      if (!once(functions_)) return false;
      for (size_t i = 1; i < ws.size(); ++i) out_.functions.emplace_back(ws[i]);
    } else if (ws[0] == kKeySecrets) {
      if (!once(secrets_) || !oneValue()) return false;
      if (ws[1] != kSecretsKept && ws[1] != kSecretsMasked)
        return fail("'secrets' is kept or masked");
      out_.secretsKept = ws[1] == kSecretsKept;
    } else {
      return fail("unknown word '" + key + "'");
    }
    return true;
  }

  bool endedLine(const std::vector<std::string_view>& ws) {
    if (!records_ && !checkHeader()) return false;
    if (ws.size() != 2 || (ws[1] != kEndedHost && ws[1] != kEndedTerminal))
      return fail("'" + std::string(kKeyEnded) + "' is host or terminal");
    out_.ended = ws[1] == kEndedHost ? Ender::Host : Ender::Terminal;
    ended_ = true;
    return true;
  }

  bool checkHeader() {
    if (!terminal_) return fail("the terminal type ('terminal') must come before the first record");
    if (!tn3270e_) return fail("'tn3270e yes' or 'tn3270e no' must come before the first record");
    if (functions_ && !out_.tn3270e) return fail("'functions' needs 'tn3270e yes'");
    return true;
  }

  bool record(Direction d, const std::vector<std::string_view>& ws) {
    RecordLine r;
    r.direction = d;
    r.lineNumber = number_;
    if (r.isRecord() && !records_) {
      if (!checkHeader()) return false;
      records_ = true;
    }
    std::string why;
    if (ws.size() < 2) return fail("a time must follow the direction");
    if (!parseOffset(ws[1], r.offsetMs, why)) return fail(why);
    if (r.offsetMs < lastOffset_) return fail("the time goes back (" + std::string(ws[1]) + ")");
    lastOffset_ = r.offsetMs;
    size_t next = 2;
    if (r.isRecord() && out_.tn3270e) {
      tn3270::tn3270e::Header h;
      if (ws.size() < 3 || !parseHeader(ws[2], h, why)) return fail(why);
      r.header = h;
      next = 3;
    }
    if (!parseBytes(ws, next, r, why)) return fail(why);
    if (!r.marks.empty() && d != Direction::Client)
      return fail("a mark ('*') belongs in a client record only");
    if (!r.isRecord() && r.bytes.empty()) return fail("a telnet line needs its bytes");
    out_.lines.push_back(std::move(r));
    return true;
  }

  Recording& out_;
  RecordingError& error_;
  size_t number_ = 0;
  bool started_ = false;
  bool records_ = false;
  bool terminal_ = false, lu_ = false, tn3270e_ = false, functions_ = false, secrets_ = false;
  bool ended_ = false;
  uint64_t lastOffset_ = 0;
};

}  // namespace

bool parseRecording(std::string_view text, Recording& out, RecordingError& error) {
  out = Recording{};
  Reader reader(out, error);
  size_t number = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!reader.line(++number, line)) return false;
    pos = end + 1;
  }
  return reader.finish();
}

}  // namespace recording
