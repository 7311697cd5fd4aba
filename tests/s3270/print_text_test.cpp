#include "s3270/print_text.h"

#include <gtest/gtest.h>

namespace {

// The page's body between <pre> and </pre>, each span shortened to its colour, background,
// weight and decoration: "{colour/background/bold/underline}text".
std::string spans(const std::string& page) {
  size_t from = page.find("<pre>") + 5, to = page.find("</pre>");
  std::string body = page.substr(from, to - from), out;
  const std::string open = "<span style=\"color:";
  for (size_t at = 0; at < body.size();) {
    if (body.compare(at, open.size(), open) == 0) {
      size_t end = body.find("\">", at);
      std::string style = body.substr(at + open.size(), end - at - open.size());
      std::string colour = style.substr(0, style.find(';'));
      size_t bg = style.find("background:") + 11;
      std::string background = style.substr(bg, style.find(';', bg) - bg);
      bool bold = style.find("font-weight:bold") != std::string::npos;
      bool underline = style.find("underline") != std::string::npos;
      out += "{" + colour + "/" + background + (bold ? "/b" : "") + (underline ? "/u" : "") + "}";
      at = end + 2;
    } else if (body.compare(at, 7, "</span>") == 0) {
      at += 7;
    } else {
      out += body[at++];
    }
  }
  return out;
}

tn3270::Snapshot shotOf(uint16_t rows, uint16_t cols) {
  tn3270::Snapshot shot;
  shot.screen = tn3270::Screen(rows, cols);
  return shot;
}

void put(tn3270::Snapshot& shot, uint16_t at, std::string_view text) {
  for (char c : text) shot.screen.cell(at++).setChar(shot.codePage->host(static_cast<uint8_t>(c)));
}

TEST(PrintText, TextHasEveryPositionOfEveryRow) {
  tn3270::Snapshot shot = shotOf(2, 4);
  shot.screen.cell(0).setAttribute(0x20);
  put(shot, 1, "ab");
  shot.screen.cell(4).setAttribute(0x0C);  // non-display
  put(shot, 5, "pw");
  EXPECT_EQ(s3270::screenText(shot), " ab \n    \n");
}

TEST(PrintText, HtmlDrawsFieldsAndCharactersInTheirColours) {
  struct Case {
    const char* what;
    tn3270::Snapshot shot;
    std::string want;
  };
  std::vector<Case> cases;
  {
    // Unformatted: green; the cursor black on red; the characters HTML needs escaped.
    tn3270::Snapshot shot = shotOf(1, 4);
    put(shot, 0, "a<&>");
    shot.screen.setCursor(1);
    cases.push_back({"unformatted", shot, "{green/black}a{black/red}&lt;{green/black}&amp;&gt;"});
  }
  {
    // The 3279's defaults by protection and intensity; the first span takes the first
    // position's look without the cursor, so the cursor there leaves it empty.
    tn3270::Snapshot shot = shotOf(1, 8);
    shot.screen.cell(0).setAttribute(0x00);
    put(shot, 1, "a");
    shot.screen.cell(2).setAttribute(0x08);
    put(shot, 3, "b");
    shot.screen.cell(4).setAttribute(0x20);
    put(shot, 5, "c");
    shot.screen.cell(6).setAttribute(0x28);
    put(shot, 7, "d");
    cases.push_back({"defaults", shot,
                     "{green/black}{black/red} {green/black}a{red/black/b} b"
                     "{deepSkyBlue/black} c{white/black/b} d</b>"});
  }
  {
    // A field's colour and underscore; a character's own colour, reverse video and
    // intensify; a non-display field blank and not bold.
    tn3270::Snapshot shot = shotOf(1, 8);
    shot.screen.cell(0).setAttribute(0x20);
    shot.screen.cell(0).ext = {.highlight = 0xF4, .foreground = 0xF5};
    put(shot, 1, "abc");
    shot.screen.cell(2).ext.foreground = 0xF6;
    shot.screen.cell(3).ext = {.highlight = 0xF2, .foreground = 0xF4};
    shot.screen.cell(4).setAttribute(0x0C);
    put(shot, 5, "pw");
    shot.screen.setCursor(7);
    cases.push_back({"attributes", shot,
                     "{turquoise/black/u} a{yellow/black/u}b{black/green}c"
                     "{green/black}   {black/red} "});
  }
  for (const Case& c : cases) EXPECT_EQ(spans(s3270::screenHtml(c.shot)), c.want) << c.what;
}

TEST(PrintText, HtmlPageFrame) {
  std::string page = s3270::screenHtml(shotOf(2, 1));
  EXPECT_EQ(page.substr(0, 6), "<html>");
  EXPECT_NE(page.find("<pre><span"), std::string::npos);
  EXPECT_EQ(spans(page), "{green/black}{black/red} \n{green/black} ")
      << "each row but the last ends in a newline";
  const std::string end = "</span></pre></td></tr>\n  </table>\n </body>\n</html>\n";
  EXPECT_EQ(page.substr(page.size() - end.size()), end);
}

}  // namespace
