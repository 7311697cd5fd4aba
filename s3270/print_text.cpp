#include "s3270/print_text.h"

#include <optional>
#include <vector>

#include "platform/utf8.h"

namespace s3270 {

namespace {

using tn3270::Cell;
using tn3270::ExtendedAttributes;
using tn3270::Screen;

// Each position's character as shown: a blank for nulls, attributes and non-display fields.
std::vector<char32_t> shownCharacters(const tn3270::Snapshot& shot) {
  const Screen& screen = shot.screen;
  std::vector<char32_t> shown(screen.size(), U' ');
  for (uint16_t a = 0; a < screen.size(); ++a) {
    const Cell& cell = screen.cell(a);
    if (cell.isAttribute || cell.value == 0) continue;
    uint8_t local = shot.codePage->local(cell.value);
    shown[a] = shot.codePage->character(local).value_or(U' ');
  }
  for (const tn3270::Field& field : screen.fields()) {
    if (!field.isNonDisplay()) continue;
    for (uint16_t i = 0, a = field.firstData(screen.size()); i < field.length; ++i) {
      shown[a] = U' ';
      a = screen.next(a);
    }
  }
  return shown;
}

// The host colours 0xF0 to 0xFF by the names the page draws them in.
constexpr const char* kColourNames[16] = {
    "black", "deepSkyBlue", "red",    "pink",   "green",     "turquoise",      "yellow", "white",
    "black", "blue3",       "orange", "purple", "paleGreen", "paleTurquoise2", "grey",   "white",
};
constexpr uint8_t kBlue = 0xF1, kRed = 0xF2, kGreen = 0xF4, kWhite = 0xF7, kBlack = 0xF0;
// Highlighting; blinking (F1) is drawn steady.
constexpr uint8_t kReverse = 0xF2, kUnderscore = 0xF4, kIntensify = 0xF8;

const char* colourName(uint8_t colour) {
  return colour >= 0xF0 ? kColourNames[colour - 0xF0] : kColourNames[kGreen - 0xF0];
}

struct Style {
  uint8_t foreground = kGreen, background = kBlack;
  bool bold = false, underline = false;
  bool operator==(const Style&) const = default;
};

// How a position is drawn: the character's own attributes where it has them, else its field's.
Style styleAt(const Screen& screen, uint16_t at, std::optional<uint16_t> fa, bool cursor) {
  const Cell& cell = screen.cell(at);
  ExtendedAttributes field;
  uint8_t attribute = 0;
  if (fa) {
    field = screen.cell(*fa).ext;
    attribute = screen.cell(*fa).value;
  }
  const ExtendedAttributes& own = cell.isAttribute ? field : cell.ext;
  bool intensified =
      fa && (attribute & tn3270::ds::kAttrDisplayMask) == tn3270::ds::kAttrIntensified;
  bool protectedField = fa && (attribute & tn3270::ds::kAttrProtected) != 0;
  Style style;
  if (own.foreground != 0) {
    style.foreground = own.foreground;
  } else if (field.foreground != 0) {
    style.foreground = field.foreground;
  } else if (fa) {
    style.foreground =
        protectedField ? (intensified ? kWhite : kBlue) : (intensified ? kRed : kGreen);
  }
  if (own.background != 0)
    style.background = own.background;
  else if (field.background != 0)
    style.background = field.background;
  uint8_t highlight = own.highlight != 0 ? own.highlight : field.highlight;
  style.bold = intensified || highlight == kIntensify;
  style.underline = highlight == kUnderscore;
  if (highlight == kReverse) std::swap(style.foreground, style.background);
  if (cursor) {
    style.foreground = kBlack;
    style.background = kRed;
  }
  return style;
}

// The attribute that governs each position, found in one pass (nothing on an unformatted screen).
std::vector<std::optional<uint16_t>> governingAttributes(const Screen& screen) {
  std::vector<std::optional<uint16_t>> governing(screen.size());
  std::optional<uint16_t> current;
  for (uint16_t a = screen.size(); a-- > 0;) {
    if (screen.cell(a).isAttribute) {
      current = a;
      break;
    }
  }
  for (uint16_t a = 0; a < screen.size(); ++a) {
    if (screen.cell(a).isAttribute) current = a;
    governing[a] = current;
  }
  return governing;
}

std::string spanOpen(const Style& s) {
  return std::string("<span style=\"color:") + colourName(s.foreground) +
         ";background:" + colourName(s.background) +
         ";font-weight:" + (s.bold ? "bold" : "normal") +
         ";font-style:normal;text-decoration:" + (s.underline ? "underline" : "none") + "\">";
}

void appendEscaped(char32_t c, std::string& out) {
  if (c == U'&') return void(out += "&amp;");
  if (c == U'<') return void(out += "&lt;");
  if (c == U'>') return void(out += "&gt;");
  platform::appendUtf8(out, c);
}

}  // namespace

std::string screenText(const tn3270::Snapshot& shot) {
  std::vector<char32_t> shown = shownCharacters(shot);
  std::string out;
  for (size_t a = 0; a < shown.size(); ++a) {
    platform::appendUtf8(out, shown[a]);
    if ((a + 1) % shot.screen.cols() == 0) out.push_back('\n');
  }
  return out;
}

std::string screenHtml(const tn3270::Snapshot& shot) {
  const Screen& screen = shot.screen;
  std::vector<char32_t> shown = shownCharacters(shot);
  std::string out =
      "<html>\n<head>\n <meta http-equiv=\"Content-Type\" content=\"text/html; "
      "charset=UTF-8\">\n</head>\n <body>\n  <table border=0><tr bgcolor=black><td><pre>";
  // The first span takes the first position's look without the cursor, as s3270's does (an
  // empty span when the cursor sits there).
  std::vector<std::optional<uint16_t>> governing = governingAttributes(screen);
  Style current = styleAt(screen, 0, governing[0], false);
  out += spanOpen(current);
  for (uint16_t a = 0; a < screen.size(); ++a) {
    Style style = styleAt(screen, a, governing[a], a == screen.cursor());
    if (!(style == current)) {
      out += "</span>" + spanOpen(style);
      current = style;
    }
    appendEscaped(shown[a], out);
    if ((a + 1) % screen.cols() == 0 && a + 1 < screen.size()) out.push_back('\n');
  }
  // s3270 closes a last bold span with a stray </b>; browsers ignore it.
  if (current.bold) out += "</b>";
  out += "</span></pre></td></tr>\n  </table>\n </body>\n</html>\n";
  return out;
}

}  // namespace s3270
