#include "s3270/buffer_text.h"

#include <cstdio>

#include "platform/utf8.h"

namespace s3270 {

namespace {

std::string hex2(unsigned value) {
  char out[8];
  std::snprintf(out, sizeof out, "%02x", value & 0xFFu);
  return out;
}

// The character attributes as ReadBuffer compares them; highlighting 0 (default) is normal.
struct Shown {
  uint8_t foreground = 0, background = 0, highlight = 0xF0, charset = 0;

  static Shown of(const tn3270::ExtendedAttributes& ext) {
    return {ext.foreground, ext.background, ext.highlight == 0 ? uint8_t{0xF0} : ext.highlight,
            ext.charset};
  }
};

struct Pair {
  const char* key;
  uint8_t Shown::*value;
};

// In the order s3270 writes them.
constexpr Pair kPairs[] = {
    {"42", &Shown::foreground},
    {"45", &Shown::background},
    {"41", &Shown::highlight},
    {"43", &Shown::charset},
};

std::string fieldToken(const tn3270::Cell& cell) {
  std::string out = "SF(c0=" + hex2(0xC0u | cell.value);
  Shown shown = Shown::of(cell.ext), plain;
  for (const Pair& p : kPairs)
    if (shown.*p.value != plain.*p.value)
      out += std::string(",") + p.key + "=" + hex2(shown.*p.value);
  return out + ")";
}

std::string characterToken(const tn3270::Snapshot& shot, uint8_t ebcdic, BufferCoding coding) {
  if (coding == BufferCoding::Ebcdic) return hex2(ebcdic);
  char32_t c = 0;
  if (ebcdic != 0) {
    uint8_t local = shot.codePage->local(ebcdic);
    c = shot.codePage->character(local).value_or(local);
  }
  if (coding == BufferCoding::Unicode) {
    char out[12];
    std::snprintf(out, sizeof out, "%04x", static_cast<unsigned>(c));
    return out;
  }
  std::string bytes, out;
  platform::appendUtf8(bytes, c);
  for (char b : bytes) out += hex2(static_cast<uint8_t>(b));
  return out;
}

// Writes positions as tokens separated by blanks, carrying the character attributes from one
// position to the next.
class Writer {
 public:
  Writer(const tn3270::Snapshot& shot, BufferCoding coding) : shot_(shot), coding_(coding) {}

  void position(uint16_t at, std::string& line) {
    const tn3270::Cell& cell = shot_.screen.cell(at);
    if (cell.isAttribute) return token(fieldToken(cell), line);
    Shown shown = Shown::of(cell.ext);
    std::string change;
    for (const Pair& p : kPairs) {
      if (shown.*p.value == current_.*p.value) continue;
      change += std::string(change.empty() ? "" : ",") + p.key + "=" + hex2(shown.*p.value);
    }
    current_ = shown;
    if (!change.empty()) token("SA(" + change + ")", line);
    token(characterToken(shot_, cell.value, coding_), line);
  }

 private:
  static void token(const std::string& text, std::string& line) {
    if (!line.empty() && line.back() != ' ') line.push_back(' ');
    line += text;
  }

  const tn3270::Snapshot& shot_;
  BufferCoding coding_;
  Shown current_;
};

}  // namespace

std::vector<std::string> bufferLines(const tn3270::Snapshot& shot, BufferCoding coding) {
  const tn3270::Screen& screen = shot.screen;
  Writer writer(shot, coding);
  std::vector<std::string> lines;
  for (uint16_t at = 0; at < screen.size(); ++at) {
    if (at % screen.cols() == 0) lines.emplace_back();
    writer.position(at, lines.back());
  }
  return lines;
}

std::optional<std::vector<std::string>> bufferField(const tn3270::Snapshot& shot,
                                                    BufferCoding coding) {
  const tn3270::Screen& screen = shot.screen;
  std::optional<tn3270::Field> field = screen.fieldAt(screen.cursor());
  if (!field) return std::nullopt;
  auto rowCol = [&](unsigned at) {
    return std::to_string(at / screen.cols() + 1) + " " + std::to_string(at % screen.cols() + 1);
  };
  std::vector<std::string> lines = {
      "Start1: " + rowCol(field->start),
      "StartOffset: " + std::to_string(field->start),
      "Cursor1: " + rowCol(screen.cursor()),
      "CursorOffset: " + std::to_string(screen.cursor()),
  };
  Writer writer(shot, coding);
  std::string contents;
  uint16_t at = field->start;
  for (unsigned i = 0; i <= field->length; ++i, at = screen.next(at)) writer.position(at, contents);
  lines.push_back("Contents: " + contents);
  return lines;
}

}  // namespace s3270
