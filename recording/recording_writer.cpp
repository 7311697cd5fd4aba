#include "recording/recording_writer.h"

#include <cstdio>

#include "recording/inbound_fields.h"
#include "recording/recording_words.h"
#include "tn3270/datastream_codes.h"
#include "tn3270/telnet_parser.h"
#include "tn3270/trace_decode.h"
#include "tn3270/trace_telnet.h"

namespace recording {

namespace {

void appendHex(std::string& out, uint8_t b) {
  static const char digits[] = "0123456789ABCDEF";
  out += digits[b >> 4];
  out += digits[b & 15];
}

// The bytes as hex; a space before each offset in `breaks`, a mark at each one in `marks`.
std::string hexText(const RecordLine& r, const std::vector<size_t>& breaks) {
  std::string out;
  size_t nextBreak = 0, nextMark = 0;
  for (size_t i = 0; i <= r.bytes.size(); ++i) {
    while (nextBreak < breaks.size() && breaks[nextBreak] == i) {
      if (!out.empty() && out.back() != ' ') out += ' ';
      ++nextBreak;
    }
    while (nextMark < r.marks.size() && r.marks[nextMark] == i) {
      if (!out.empty() && out.back() != ' ') out += ' ';
      out += kMark;
      out += ' ';
      ++nextMark;
    }
    if (i < r.bytes.size()) appendHex(out, r.bytes[i]);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A terminal record's words break after its AID and cursor and before each field.
std::vector<size_t> fieldBreaks(const RecordLine& r) {
  std::vector<size_t> breaks;
  InboundShape s = inboundShape(r.bytes);
  if (!s.cursor) return breaks;
  for (const InboundField& f : s.fields) {
    bool addressed = f.begin >= 3 && r.bytes[f.begin - 3] == tn3270::ds::kSetBufferAddress;
    breaks.push_back(addressed ? f.begin - 3 : f.begin);
  }
  return breaks;
}

std::string telnetWords(const RecordLine& r) {
  tn3270::telnet::Parser parser;
  std::vector<tn3270::telnet::Event> events;
  parser.feed(r.bytes, events);
  std::string out;
  for (const tn3270::telnet::Event& e : events) {
    if (!out.empty()) out += "; ";
    out += tn3270::describeTelnetEvent(e);
  }
  return out;
}

std::string timeText(uint64_t ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "+%llu.%03llu", static_cast<unsigned long long>(ms / 1000),
                static_cast<unsigned long long>(ms % 1000));
  return buf;
}

std::string headerText(const tn3270::tn3270e::Header& h) {
  std::string out = "[";
  for (uint8_t b : tn3270::tn3270e::encodeHeader(h)) appendHex(out, b);
  return out + "]";
}

}  // namespace

RecordLine masked(const RecordLine& record, const tn3270::Screen& screen) {
  RecordLine out = record;
  InboundShape shape = inboundShape(record.bytes);
  tn3270::FieldVisibility visibility;
  std::vector<uint8_t> bytes;
  std::vector<size_t> marks;
  size_t from = 0;
  for (const InboundField& f : shape.fields) {
    if (f.address >= screen.size() || f.begin == f.end) continue;
    visibility.forget();
    if (!visibility.hidden(screen, f.address)) continue;
    bytes.insert(bytes.end(), record.bytes.begin() + from, record.bytes.begin() + f.begin);
    marks.push_back(bytes.size());
    from = f.end;
  }
  if (marks.empty()) return out;
  bytes.insert(bytes.end(), record.bytes.begin() + from, record.bytes.end());
  out.bytes = std::move(bytes);
  out.marks = std::move(marks);
  return out;
}

RecordingWriter::RecordingWriter(const Recording& header) : header_(header), screen_(header) {
  header_.lines.clear();
}

std::string RecordingWriter::header() const {
  std::string out = std::string(kFirstLine) + "\n";
  out += std::string(kKeyTerminal) + " " + header_.terminalType + "\n";
  if (!header_.lu.empty()) out += std::string(kKeyLu) + " " + header_.lu + "\n";
  out += std::string(kKeyTn3270e) + (header_.tn3270e ? " yes\n" : " no\n");
  if (header_.tn3270e && !header_.functions.empty()) {
    out += kKeyFunctions;
    for (const std::string& f : header_.functions) out += " " + f;
    out += "\n";
  }
  out += std::string(kKeySecrets) + " " +
         std::string(header_.secretsKept ? kSecretsKept : kSecretsMasked) + "\n";
  return out;
}

std::string RecordingWriter::line(const RecordLine& record) {
  std::string words;
  RecordLine shown = record;
  std::vector<size_t> breaks;
  switch (record.direction) {
    case Direction::HostTelnet:
    case Direction::ClientTelnet:
      words = telnetWords(record);
      break;
    case Direction::Host:
      words = screen_.host(record).words;
      break;
    case Direction::Client:
      if (!screen_.screenData(record)) {
        words = std::string(dataTypeName(record.header->dataType).value_or("data type"));
        break;
      }
      // A masked recording tells not even how many characters a password had.
      words = tn3270::decodeInbound(
          record.bytes, screen_.terminal().screen, *screen_.terminal().codePage,
          header_.secretsKept ? tn3270::HiddenRuns::Counted : tn3270::HiddenRuns::Uncounted);
      if (!header_.secretsKept && record.marks.empty())
        shown = masked(record, screen_.terminal().screen);
      breaks = fieldBreaks(shown);
      screen_.client(record);
      break;
  }
  std::string out = std::string(directionWord(record.direction)) + " " + timeText(record.offsetMs);
  if (record.isRecord() && record.header) out += " " + headerText(*record.header);
  std::string hex = hexText(shown, breaks);
  if (!hex.empty()) out += " " + hex;
  out += "\n";
  if (!words.empty()) out += "# " + words + "\n";
  return out;
}

std::string RecordingWriter::ending(Ender ended) {
  switch (ended) {
    case Ender::Unknown:
      return {};
    case Ender::Host:
      return std::string(kKeyEnded) + " " + std::string(kEndedHost) + "\n";
    case Ender::Terminal:
      return std::string(kKeyEnded) + " " + std::string(kEndedTerminal) + "\n";
  }
  return {};
}

std::string writeRecording(const Recording& recording) {
  RecordingWriter writer(recording);
  std::string out = writer.header();
  for (const RecordLine& l : recording.lines) out += writer.line(l);
  return out + RecordingWriter::ending(recording.ended);
}

}  // namespace recording
