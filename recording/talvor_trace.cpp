#include "recording/talvor_trace.h"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "recording/screen_follower.h"
#include "recording/trace_digits.h"
#include "recording/wire_capture.h"
#include "tn3270/buffer_address.h"
#include "tn3270/datastream_codes.h"
#include "tn3270/negotiator.h"
#include "tn3270/telnet_codes.h"
#include "tn3270/telnet_writer.h"
#include "tn3270/tn3270e_codes.h"
#include "tn3270/tn3270e_header.h"
#include "tn3270/trace_decode.h"
#include "tn3270/trace_telnet.h"

namespace recording {

namespace ds = tn3270::ds;
namespace telnet = tn3270::telnet;
namespace e = tn3270::tn3270e;

namespace {

using Bytes = std::vector<uint8_t>;

struct TraceLine {
  int64_t ms;  // in the day
  char direction;
  std::string_view words;
};

// "18:59:01.845 < words".
std::optional<TraceLine> traceLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (!digits(line, 0, 2) || line.size() < 14 || line[2] != ':' || !digits(line, 3, 2) ||
      line[5] != ':' || !digits(line, 6, 2) || line[8] != '.' || !digits(line, 9, 3) ||
      line[12] != ' ')
    return std::nullopt;
  char d = line[13];
  if (d != '<' && d != '>' && d != '.') return std::nullopt;
  if (line.size() > 14 && line[14] != ' ') return std::nullopt;
  int64_t ms = ((number(line, 0, 2) * 60 + number(line, 3, 2)) * 60 + number(line, 6, 2)) * 1000 +
               number(line, 9, 3);
  return TraceLine{ms, d, line.size() > 15 ? line.substr(15) : std::string_view()};
}

// The words cut where the trace puts blanks between them: text in quotes and anything in
// parentheses stays whole ("RA(3,1,GE 60)", "(2 hidden)", "'User id  . . .'").
std::vector<std::string_view> tokens(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ') {
      ++i;
      continue;
    }
    size_t j = i;
    if (s[i] == '\'') {
      // The closing quote is the one before a blank or the end.
      j = i + 1;
      while (j < s.size() && !(s[j] == '\'' && (j + 1 == s.size() || s[j + 1] == ' '))) ++j;
      j = std::min(j + 1, s.size());
    } else {
      int depth = 0;
      while (j < s.size() && (depth > 0 || s[j] != ' ')) {
        depth += s[j] == '(' ? 1 : s[j] == ')' ? -1 : 0;
        ++j;
      }
    }
    out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// The inside of NAME(...), or nothing when the token is not one.
std::optional<std::string_view> inside(std::string_view token, std::string_view name) {
  if (token.size() < name.size() + 2 || !token.starts_with(name) || token[name.size()] != '(' ||
      token.back() != ')')
    return std::nullopt;
  return token.substr(name.size() + 1, token.size() - name.size() - 2);
}

std::optional<unsigned> decimal(std::string_view s) {
  unsigned v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

std::optional<uint8_t> hexByte(std::string_view s) {
  unsigned v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
  if (s.size() != 2 || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return uint8_t(v);
}

// "F5 C3 11" (hexBytes' form); false when a word is not a byte or the trace cut it short.
bool hexWords(std::string_view s, Bytes& out, std::string& why) {
  for (std::string_view w : tokens(s)) {
    if (w == "...") {
      why = "the trace shows only the first bytes of it";
      return false;
    }
    std::optional<uint8_t> b = hexByte(w);
    if (!b) {
      why = "\"" + std::string(w) + "\" is not a byte in hex";
      return false;
    }
    out.push_back(*b);
  }
  return true;
}

template <typename Name>
std::optional<uint8_t> byName(std::string_view word, Name name, int from, int to) {
  for (int v = from; v <= to; ++v)
    if (word == name(uint8_t(v))) return uint8_t(v);
  return std::nullopt;
}

// Telnet in describeTelnetEvent's words: the bytes, or false when the words are not telnet.
bool telnetWords(std::string_view words, Bytes& out, std::string& why) {
  std::vector<std::string_view> t = tokens(words);
  if (t.empty()) return false;
  if (t.size() == 2) {
    std::optional<uint8_t> verb = byName(t[0], tn3270::verbName, telnet::kWill, telnet::kDont);
    if (verb) {
      std::optional<uint8_t> option = byName(t[1], tn3270::optionName, 0, 0xFF);
      if (!option) {
        why = "the option \"" + std::string(t[1]) + "\" has no number the trace shows";
        return true;
      }
      telnet::appendNegotiation(out, *verb, *option);
      return true;
    }
  }
  if (t[0] == "SB" && t.size() >= 2) {
    std::optional<uint8_t> option = byName(t[1], tn3270::optionName, 0, 0xFF);
    if (!option) {
      why = "the option \"" + std::string(t[1]) + "\" has no number the trace shows";
      return true;
    }
    // The bytes, then two blanks and the same as text in brackets.
    size_t start = words.find(t[1]) + t[1].size();
    size_t text = words.find("  [", start);
    Bytes data;
    if (!hexWords(words.substr(start, text == std::string_view::npos ? text : text - start), data,
                  why))
      return true;
    telnet::appendSubnegotiation(out, *option, data);
    return true;
  }
  // A command, alone or as an attention key ("IP (Attn)", "AO (SysReq)").
  if (std::optional<uint8_t> c = tn3270::telnetCommandFromWord(t[0]);
      c && (t.size() == 1 || (t.size() == 2 && t[1].starts_with("(")))) {
    telnet::appendCommand(out, *c);
    return true;
  }
  return false;
}

// Lines the client passed over as it read them; a host that sends them again changes nothing.
constexpr std::string_view kPassedOver[] = {
    "record before 3270 mode",
    "TN3270E data type ",
    "TN3270E record without a full header",
    "NVT text, ",
    "oversize record or subnegotiation dropped",
};

// The geometry a write's addresses are read in.
struct Geometry {
  uint16_t cols = 80;
  size_t cells = 1920;
};

class Importer {
 public:
  // False and the reason when the line cannot be read back.
  bool take(const TraceLine& line, uint64_t offsetMs, std::string& why);
  bool ended() const { return ended_; }
  bool any() const { return any_; }
  Recording finish() {
    Recording r = maskedRecording(capture_);
    r.ended = closedBy_;
    return r;
  }

 private:
  bool host(std::string_view words, uint64_t offsetMs, std::string& why);
  bool client(std::string_view words, uint64_t offsetMs, std::string& why);
  void record(bool fromHost, uint8_t dataType, const Bytes& data, uint64_t offsetMs);
  ScreenFollower& screen();
  bool write(const std::vector<std::string_view>& t, size_t& i, Bytes& out, std::string& why);
  bool orders(const std::vector<std::string_view>& t, size_t& i, const Geometry& g, uint8_t hidden,
              Bytes& out, std::string& why);
  bool address(std::string_view rowCol, const Geometry& g, Bytes& out, std::string& why);
  bool structuredFields(const std::vector<std::string_view>& t, size_t& i, Bytes& out,
                        std::string& why);

  WireCapture capture_;
  std::optional<ScreenFollower> screen_;
  uint16_t hostSequence_ = 0, clientSequence_ = 0;
  int connections_ = 0;
  bool ended_ = false, any_ = false;
  Ender closedBy_ = Ender::Unknown;
};

ScreenFollower& Importer::screen() {
  // The terminal type is known by the first record.
  if (!screen_) screen_.emplace(capture_.recording());
  return *screen_;
}

void Importer::record(bool fromHost, uint8_t dataType, const Bytes& data, uint64_t offsetMs) {
  Bytes framed;
  if (capture_.recording().tn3270e) {
    uint16_t& sequence = fromHost ? hostSequence_ : clientSequence_;
    auto header = e::encodeHeader({dataType, 0, 0, sequence++});
    framed.assign(header.begin(), header.end());
  }
  framed.insert(framed.end(), data.begin(), data.end());
  Bytes wire;
  telnet::appendRecord(wire, framed);
  if (fromHost) {
    capture_.fromHost(wire, offsetMs);
    RecordLine l;
    l.header = e::Header{dataType, 0, 0, 0};
    l.bytes = data;
    screen().host(l);
  } else {
    capture_.toHost(wire, offsetMs);
  }
  any_ = true;
}

bool Importer::take(const TraceLine& line, uint64_t offsetMs, std::string& why) {
  if (line.direction == '.') {
    if (line.words == "connected" || line.words == "connected (TLS)") ended_ = ++connections_ > 1;
    // The session's note of its end says who closed the connection; a lost one says neither.
    if (ended_) return true;
    if (line.words == "disconnected: the host closed the connection") closedBy_ = Ender::Host;
    if (line.words == "disconnected: closed by the application") closedBy_ = Ender::Terminal;
    return true;
  }
  Bytes bytes;
  if (telnetWords(line.words, bytes, why)) {
    if (!why.empty()) return false;
    if (line.direction == '<') {
      capture_.fromHost(bytes, offsetMs);
    } else {
      capture_.toHost(bytes, offsetMs);
    }
    any_ = true;
    return true;
  }
  return line.direction == '<' ? host(line.words, offsetMs, why)
                               : client(line.words, offsetMs, why);
}

bool Importer::host(std::string_view words, uint64_t offsetMs, std::string& why) {
  for (std::string_view skip : kPassedOver)
    if (words.starts_with(skip)) return true;
  if (words.ends_with("bytes after START_TLS FOLLOWS, ignored")) return true;
  for (auto [name, type] : {std::pair{std::string_view("BIND-IMAGE"), e::kTypeBindImage},
                            std::pair{std::string_view("UNBIND"), e::kTypeUnbind}}) {
    if (words != name && !words.starts_with(std::string(name) + " ")) continue;
    Bytes data;
    if (!hexWords(words.substr(name.size()), data, why)) return false;
    record(true, type, data, offsetMs);
    return true;
  }
  if (words.starts_with("SSCP-LU-DATA")) {
    why = "the trace does not show SSCP-LU data, only its length";
    return false;
  }
  std::vector<std::string_view> t = tokens(words);
  size_t i = 0;
  Bytes data;
  if (!write(t, i, data, why)) return false;
  if (i < t.size()) {
    why = "\"" + std::string(t[i]) + "\" cannot be turned back into bytes";
    return false;
  }
  record(true, e::kType3270Data, data, offsetMs);
  return true;
}

bool Importer::address(std::string_view rowCol, const Geometry& g, Bytes& out, std::string& why) {
  size_t comma = rowCol.find(',');
  std::optional<unsigned> row = decimal(rowCol.substr(0, comma));
  std::optional<unsigned> col =
      comma == std::string_view::npos ? std::nullopt : decimal(rowCol.substr(comma + 1));
  if (!row || !col || *row == 0 || *col == 0 || *col > g.cols ||
      size_t(*row - 1) * g.cols + (*col - 1) >= g.cells) {
    why = "\"" + std::string(rowCol) + "\" is not a row and column on the screen";
    return false;
  }
  auto a = tn3270::encodeAddress(uint16_t((*row - 1) * g.cols + (*col - 1)),
                                 tn3270::inboundAddressMode(g.cells));
  out.insert(out.end(), a.begin(), a.end());
  return true;
}

bool Importer::orders(const std::vector<std::string_view>& t, size_t& i, const Geometry& g,
                      uint8_t hidden, Bytes& out, std::string& why) {
  const tn3270::CodePage& page = *screen().terminal().codePage;
  for (; i < t.size(); ++i) {
    std::string_view w = t[i];
    std::optional<std::string_view> in;
    if (w.size() >= 2 && w.front() == '\'' && w.back() == '\'') {
      for (char c : w.substr(1, w.size() - 2)) out.push_back(page.host(uint8_t(c)));
    } else if (w.starts_with("(") && w.ends_with(" hidden)")) {
      std::optional<unsigned> n = decimal(w.substr(1, w.size() - 9));
      if (!n || *n > g.cells) {
        why = "\"" + std::string(w) + "\" is not a count of characters";
        return false;
      }
      out.insert(out.end(), *n, hidden);
    } else if (w == "(record ends inside an order)" || w == "(empty record)") {
    } else if ((in = inside(w, "SBA"))) {
      out.push_back(ds::kSetBufferAddress);
      if (!address(*in, g, out, why)) return false;
    } else if ((in = inside(w, "EUA"))) {
      out.push_back(ds::kEraseUnprotectedToAddress);
      if (!address(*in, g, out, why)) return false;
    } else if ((in = inside(w, "RA"))) {
      // "3,1,60" or "3,1,GE 60": the address, then the character.
      size_t last = in->rfind(',');
      std::string_view character = in->substr(last + 1);
      out.push_back(ds::kRepeatToAddress);
      if (last == std::string_view::npos || !address(in->substr(0, last), g, out, why))
        return why.empty() ? (why = "RA wants row,column,character", false) : false;
      if (character.starts_with("GE ")) {
        out.push_back(ds::kGraphicEscape);
        character.remove_prefix(3);
      }
      std::optional<uint8_t> b = hexByte(character);
      if (!b) {
        why = "RA's character \"" + std::string(character) + "\" is not a byte in hex";
        return false;
      }
      out.push_back(*b);
    } else if ((in = inside(w, "SF"))) {
      std::optional<uint8_t> a = tn3270::attributeFromWords(*in);
      if (!a) {
        why = "\"" + std::string(*in) + "\" is not a field attribute the trace writes";
        return false;
      }
      out.push_back(ds::kStartField);
      out.push_back(*a);
    } else if ((in = inside(w, "SFE"))) {
      // The field attribute's words first (when it has one), then TYPE=VALUE pairs.
      Bytes pairs;
      std::string attribute;
      size_t count = 0;
      std::string_view list = *in;
      while (!list.empty()) {
        std::string_view item = list.substr(0, list.find(','));
        list.remove_prefix(std::min(list.size(), item.size() + 1));
        std::optional<uint8_t> type = hexByte(item.substr(0, item.find('=')));
        std::optional<uint8_t> value = item.find('=') == std::string_view::npos
                                           ? std::nullopt
                                           : hexByte(item.substr(item.find('=') + 1));
        if (type && value) {
          pairs.push_back(*type);
          pairs.push_back(*value);
          ++count;
        } else {
          attribute += (attribute.empty() ? "" : ",") + std::string(item);
        }
      }
      out.push_back(ds::kStartFieldExtended);
      out.push_back(uint8_t(count + (attribute.empty() ? 0 : 1)));
      if (!attribute.empty()) {
        std::optional<uint8_t> a = tn3270::attributeFromWords(attribute);
        if (!a) {
          why = "\"" + attribute + "\" is not a field attribute the trace writes";
          return false;
        }
        out.push_back(ds::kXaFieldAttribute);
        out.push_back(*a);
      }
      out.insert(out.end(), pairs.begin(), pairs.end());
    } else if ((in = inside(w, "SA"))) {
      std::optional<uint8_t> type = hexByte(in->substr(0, in->find('=')));
      std::optional<uint8_t> value = in->find('=') == std::string_view::npos
                                         ? std::nullopt
                                         : hexByte(in->substr(in->find('=') + 1));
      if (!type || !value) {
        why = "SA wants TYPE=VALUE in hex, not \"" + std::string(*in) + "\"";
        return false;
      }
      out.insert(out.end(), {ds::kSetAttribute, *type, *value});
    } else if (inside(w, "MF")) {
      // The trace counts MF's pairs but does not show them.
      out.insert(out.end(), {ds::kModifyField, 0});
    } else if (w == "IC") {
      out.push_back(ds::kInsertCursor);
    } else if (w == "PT") {
      out.push_back(ds::kProgramTab);
    } else {
      return true;  // not an order: the caller decides
    }
  }
  return true;
}

bool Importer::write(const std::vector<std::string_view>& t, size_t& i, Bytes& out,
                     std::string& why) {
  std::optional<uint8_t> command = i < t.size() ? tn3270::commandFromWords(t[i]) : std::nullopt;
  if (!command) {
    why = "\"" + std::string(i < t.size() ? t[i] : "") + "\" is not a 3270 command";
    return false;
  }
  out.push_back(*command);
  ++i;
  std::string_view name = t[i - 1];
  if (name == "WriteStructuredField") return structuredFields(t, i, out, why);
  if (name != "Write" && name != "EraseWrite" && name != "EraseWriteAlternate") {
    if (i < t.size() && name != "EraseAllUnprotected") {
      why = "nothing follows " + std::string(name);
      return false;
    }
    return true;
  }
  std::optional<uint8_t> wcc = i < t.size() ? tn3270::wccFromWords(t[i]) : std::nullopt;
  if (!wcc) {
    why = std::string(name) + " wants its WCC(...) next";
    return false;
  }
  out.push_back(*wcc);
  ++i;
  const tn3270::Terminal& terminal = screen().terminal();
  Geometry g{terminal.screen.cols(), terminal.screen.size()};
  if (name == "EraseWrite")
    g = {terminal.defaultCols, size_t(terminal.defaultRows) * terminal.defaultCols};
  if (name == "EraseWriteAlternate")
    g = {terminal.alternateCols, size_t(terminal.alternateRows) * terminal.alternateCols};
  return orders(t, i, g, 0x40, out, why);
}

bool Importer::structuredFields(const std::vector<std::string_view>& t, size_t& i, Bytes& out,
                                std::string& why) {
  while (i < t.size()) {
    std::string_view w = t[i++];
    Bytes field;
    if (w == "ReadPartition(Query)") {
      field = {ds::kSfReadPartition, 0xFF, ds::kRpQuery};
    } else if (w == "EraseReset") {
      field = {ds::kSfEraseReset, 0x00};
    } else if (std::optional<std::string_view> mode = inside(w, "SetReplyMode")) {
      std::optional<uint8_t> b = hexByte(*mode);
      if (!b) {
        why = "SetReplyMode wants its mode in hex";
        return false;
      }
      field = {ds::kSfSetReplyMode, 0x00, *b};
    } else if (w == "Outbound3270DS") {
      field = {ds::kSfOutbound3270, 0x00};
      if (!write(t, i, field, why)) return false;
      // The write's orders end at the next structured field.
      if (i < t.size() && !t[i].starts_with("ReadPartition") && t[i] != "EraseReset" &&
          !t[i].starts_with("SetReplyMode") && t[i] != "Outbound3270DS") {
        why = "\"" + std::string(t[i]) + "\" cannot be turned back into bytes";
        return false;
      }
    } else {
      why = "the structured field \"" + std::string(w) + "\" cannot be turned back into bytes";
      return false;
    }
    size_t length = field.size() + 2;
    out.push_back(uint8_t(length >> 8));
    out.push_back(uint8_t(length));
    out.insert(out.end(), field.begin(), field.end());
  }
  return true;
}

bool Importer::client(std::string_view words, uint64_t offsetMs, std::string& why) {
  if (words.starts_with("positive response to seq") ||
      words.starts_with("negative response to seq"))
    return true;  // the records made afresh ask for none
  if (words.starts_with("SSCP-LU-DATA")) {
    why = "the trace does not show SSCP-LU data, only its length";
    return false;
  }
  std::vector<std::string_view> t = tokens(words);
  std::string aidWord = t.empty() ? "" : std::string(t[0]);
  size_t i = 1;
  if (aidWord == "AID" && t.size() > 1) aidWord += " " + std::string(t[i++]);
  std::optional<uint8_t> aid = tn3270::aidFromWords(aidWord);
  if (!aid) {
    why = "\"" + std::string(words) + "\" cannot be turned back into bytes";
    return false;
  }
  Bytes data{*aid};
  if (*aid == ds::kAidStructuredField) {
    for (; i < t.size(); ++i) {
      std::optional<std::string_view> code = inside(t[i], "QueryReply");
      std::optional<uint8_t> b = code ? hexByte(*code) : std::nullopt;
      if (!b) {
        why = "\"" + std::string(t[i]) + "\" cannot be turned back into bytes";
        return false;
      }
      data.insert(data.end(), {0x00, 0x04, ds::kSfQueryReply, *b});
    }
    record(false, e::kType3270Data, data, offsetMs);
    return true;
  }
  const tn3270::Screen& s = screen().terminal().screen;
  Geometry g{s.cols(), s.size()};
  if (i < t.size()) {
    std::optional<std::string_view> cursor = inside(t[i], "cursor");
    if (!cursor) {
      why = "\"" + std::string(t[i]) + "\" where the cursor should be";
      return false;
    }
    if (!address(*cursor, g, data, why)) return false;
    ++i;
  }
  if (!orders(t, i, g, 0x40, data, why)) return false;
  if (i < t.size()) {
    why = "\"" + std::string(t[i]) + "\" cannot be turned back into bytes";
    return false;
  }
  record(false, e::kType3270Data, data, offsetMs);
  return true;
}

}  // namespace

bool looksLikeTalvorTrace(std::string_view text) {
  return traceLine(text.substr(0, text.find('\n'))).has_value();
}

bool importTalvorTrace(std::string_view text, Recording& out, RecordingError& error) {
  Importer importer;
  std::optional<int64_t> start;
  int64_t day = 0, last = 0;
  size_t number = 0;
  while (!text.empty() && !importer.ended()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    if (line.empty() || line == "\r") continue;
    std::optional<TraceLine> l = traceLine(line);
    if (!l) {
      error = {number, "not a line of the trace (HH:MM:SS.mmm, then <, > or ., then words)"};
      return false;
    }
    // The stamps are times of day: one earlier than the last has passed midnight.
    if (l->ms < last) day += 86400000;
    last = l->ms;
    int64_t at = day + l->ms;
    // Times run from the first line that went over the wire.
    if (!start && l->direction != '.') start = at;
    uint64_t offset = start ? uint64_t(at - *start) : 0;
    if (offset > kMaxOffsetMs) {
      error = {number, "more than " + std::to_string(kMaxOffsetMs / 1000) +
                           " seconds after the trace's first line"};
      return false;
    }
    std::string why;
    if (!importer.take(*l, offset, why)) {
      error = {number, why};
      return false;
    }
  }
  if (!importer.any()) {
    error = {0, "the trace holds nothing from the host or to it"};
    return false;
  }
  out = importer.finish();
  return true;
}

}  // namespace recording
