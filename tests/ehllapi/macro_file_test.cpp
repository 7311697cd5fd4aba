// The macros START_PLAYING_MACRO plays: their lines read as talvor reads a command file, the
// names that stay inside the macro folders, and the folders looked in.
#include "ehllapi/macro_file.h"

#include <gtest/gtest.h>

namespace ehllapi {
namespace {

TEST(MacroLines, CutAtLineFeedsWithOrWithoutCarriageReturns) {
  const std::vector<std::string_view> lines = macroLines("1 A\r\n3 \"x\"\n\r\n4");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "1 A");
  EXPECT_EQ(lines[1], "3 \"x\"");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "4");
  EXPECT_TRUE(macroLines("").empty());
}

struct LineCase {
  const char* text;
  MacroLineKind kind;
  std::uint16_t function;
  std::string data;
  std::uint16_t length;
  std::uint16_t position;
  const char* waitString;  // nullptr: none
  const char* problem;     // "" when the line runs
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.text;
}

class MacroLineParse : public testing::TestWithParam<LineCase> {};

TEST_P(MacroLineParse, ReadsTheLineAsTalvorDoes) {
  const LineCase& c = GetParam();
  const MacroLine line = parseMacroLine(c.text);
  EXPECT_EQ(line.kind, c.kind);
  EXPECT_EQ(line.problem, c.problem);
  if (c.kind != MacroLineKind::Command || !line.problem.empty()) return;
  EXPECT_EQ(line.command.function, c.function);
  EXPECT_EQ(line.command.data, c.data);
  EXPECT_EQ(line.command.length, c.length);
  EXPECT_EQ(line.command.position, c.position);
  EXPECT_EQ(line.command.waitString.has_value(), c.waitString != nullptr);
  if (c.waitString != nullptr && line.command.waitString) {
    EXPECT_EQ(*line.command.waitString, c.waitString);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MacroLineParse,
    testing::Values(
        LineCase{"3 \"DEMO@TDEMO@E\"", MacroLineKind::Command, 3, "DEMO@TDEMO@E", 12, 0, nullptr,
                 ""},
        LineCase{"sendkey \"x y\"", MacroLineKind::Command, 3, "x y", 3, 0, nullptr, ""},
        LineCase{"1 A", MacroLineKind::Command, 1, "A", 1, 0, nullptr, ""},
        LineCase{"4", MacroLineKind::Command, 4, " ", 1, 0, nullptr, ""},
        LineCase{"copy_ps", MacroLineKind::Command, 5, " ", 1, 0, nullptr, ""},
        LineCase{"8 \"x\" 10 81", MacroLineKind::Command, 8, "x", 10, 81, nullptr, ""},
        LineCase{"15 \"\\s4142\\\" 2 5", MacroLineKind::Command, 15, "BA", 2, 5, nullptr, ""},
        LineCase{"3 \"@E\" 2 0 \"READY\"", MacroLineKind::Command, 3, "@E", 2, 0, "READY", ""},
        LineCase{"6 \"$INP$x\"", MacroLineKind::Command, 6, "x", 1, 0, nullptr, ""},
        LineCase{"3", MacroLineKind::Command, 0, "", 0, 0, nullptr, "SENDKEY needs a data string"},
        LineCase{"16 \"x\"", MacroLineKind::Command, 0, "", 0, 0, nullptr, "unknown command 16"},
        LineCase{"nothing \"x\"", MacroLineKind::Command, 0, "", 0, 0, nullptr,
                 "unknown command NOTHING"},
        LineCase{"8 \"x\" 70000", MacroLineKind::Command, 0, "", 0, 0, nullptr,
                 "a number is out of range (0 to 65535)"},
        LineCase{"EXIT", MacroLineKind::Exit, 0, "", 0, 0, nullptr, ""},
        LineCase{"exit", MacroLineKind::Exit, 0, "", 0, 0, nullptr, ""},
        LineCase{"Exit", MacroLineKind::Command, 0, "", 0, 0, nullptr, "unknown command EXIT"},
        LineCase{"* a comment", MacroLineKind::Comment, 0, "", 0, 0, nullptr, ""},
        LineCase{"-A", MacroLineKind::Option, 0, "", 0, 0, nullptr, ""},
        LineCase{"?", MacroLineKind::Option, 0, "", 0, 0, nullptr, ""},
        LineCase{"", MacroLineKind::Other, 0, "", 0, 0, nullptr, ""},
        LineCase{" 3 \"x\"", MacroLineKind::Other, 0, "", 0, 0, nullptr, ""}));

TEST(MacroNames, StayInsideTheirFolder) {
  for (const char* good : {"LOGON", "logon.tal", ".hidden", "a b", "x"}) {
    EXPECT_TRUE(validMacroName(good)) << good;
  }
  for (std::string bad : {std::string(""), std::string("a/b"), std::string("/etc/passwd"),
                          std::string(".."), std::string("../x"), std::string("a..b"),
                          std::string("x\x01"), std::string("x\x7f"), std::string(256, 'm')}) {
    EXPECT_FALSE(validMacroName(bad)) << bad;
  }
}

TEST(MacroFolders, BesideTheProgramThenTheUsersConfiguration) {
  using Folders = std::vector<std::string>;
  EXPECT_EQ(macroFolders("/opt/app/bin", "/cfg", "/home/u"),
            (Folders{"/opt/app/bin", "/cfg/talvor/macros"}));
  EXPECT_EQ(macroFolders("/opt/app/bin", nullptr, "/home/u"),
            (Folders{"/opt/app/bin", "/home/u/.config/talvor/macros"}));
  EXPECT_EQ(macroFolders("/opt/app/bin", "relative", "/home/u"),
            (Folders{"/opt/app/bin", "/home/u/.config/talvor/macros"}));
  EXPECT_EQ(macroFolders("", nullptr, nullptr), Folders{});
}

}  // namespace
}  // namespace ehllapi
