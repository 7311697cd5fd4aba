// The desktop clipboard's tools, chosen by the display the environment names and the programs
// installed, and the text between the PS's local bytes and the clipboard's UTF-8.
#include "ehllapi/clipboard.h"

#include <gtest/gtest.h>

#include <set>

namespace ehllapi {
namespace {

struct ToolCase {
  const char* name;
  const char* wayland;
  const char* x11;
  std::set<std::string> installed;
  std::vector<std::string> copy;  // empty: none
  std::vector<std::string> paste;
  const char* missing;
};

void PrintTo(const ToolCase& c, std::ostream* os) {
  *os << c.name;
}

class ClipboardChoice : public testing::TestWithParam<ToolCase> {};

TEST_P(ClipboardChoice, FollowsTheDisplayAndWhatIsInstalled) {
  const ToolCase& c = GetParam();
  const ClipboardTool tool = chooseClipboard(c.wayland, c.x11, [&](const std::string& program) {
    return c.installed.count(program) != 0 ? "/usr/bin/" + program : std::string();
  });
  EXPECT_EQ(tool.copy, c.copy);
  EXPECT_EQ(tool.paste, c.paste);
  EXPECT_EQ(tool.missing, c.missing);
}

const std::set<std::string> kEverything = {"wl-copy", "wl-paste", "xclip", "xsel"};
const std::vector<std::string> kWlCopy = {"/usr/bin/wl-copy"};
const std::vector<std::string> kWlPaste = {"/usr/bin/wl-paste", "--no-newline"};
const std::vector<std::string> kXclipIn = {"/usr/bin/xclip", "-selection", "clipboard", "-in"};
const std::vector<std::string> kXclipOut = {"/usr/bin/xclip", "-selection", "clipboard", "-out"};
const std::vector<std::string> kXselIn = {"/usr/bin/xsel", "--clipboard", "--input"};
const std::vector<std::string> kXselOut = {"/usr/bin/xsel", "--clipboard", "--output"};

INSTANTIATE_TEST_SUITE_P(
    Tools, ClipboardChoice,
    testing::Values(
        ToolCase{"Wayland", "wayland-0", ":0", kEverything, kWlCopy, kWlPaste, ""},
        ToolCase{"WaylandWithoutItsToolsFallsToX11",
                 "wayland-0",
                 ":0",
                 {"xsel", "wl-copy"},
                 kXselIn,
                 kXselOut,
                 ""},
        ToolCase{"X11PrefersXclip", nullptr, ":0", kEverything, kXclipIn, kXclipOut, ""},
        ToolCase{"X11WithXsel", "", ":0", {"xsel"}, kXselIn, kXselOut, ""},
        ToolCase{"NoDisplay",
                 nullptr,
                 nullptr,
                 kEverything,
                 {},
                 {},
                 "no desktop clipboard: neither WAYLAND_DISPLAY nor DISPLAY is set"},
        ToolCase{"EmptyDisplays",
                 "",
                 "",
                 kEverything,
                 {},
                 {},
                 "no desktop clipboard: neither WAYLAND_DISPLAY nor DISPLAY is set"},
        ToolCase{"X11WithoutTools",
                 nullptr,
                 ":0",
                 {"wl-copy", "wl-paste"},
                 {},
                 {},
                 "no desktop clipboard: DISPLAY is set, but neither xclip nor xsel is installed"},
        ToolCase{"WaylandWithoutTools",
                 "wayland-0",
                 nullptr,
                 {"xclip"},
                 {},
                 {},
                 "no desktop clipboard: WAYLAND_DISPLAY is set, but wl-copy and wl-paste are not "
                 "installed"},
        ToolCase{"BothWithoutTools",
                 "wayland-0",
                 ":0",
                 {},
                 {},
                 {},
                 "no desktop clipboard: wl-copy and wl-paste, xclip and xsel are not installed"}),
    [](const testing::TestParamInfo<ToolCase>& param) { return std::string(param.param.name); });

TEST(ClipboardText, LocalBytesBecomeUtf8AndBack) {
  const tn3270::CodePage& latin1 = tn3270::defaultCodePage();
  EXPECT_EQ(utf8FromLocal("Gr\xfc\xdf"
                          "e",
                          latin1),
            "Gr\xc3\xbc\xc3\x9f"
            "e");
  EXPECT_EQ(utf8FromLocal(std::string("a\0b", 3), latin1), "a b");
  EXPECT_EQ(localFromUtf8("Gr\xc3\xbc\xc3\x9f"
                          "e\n",
                          latin1),
            "Gr\xfc\xdf"
            "e");
  EXPECT_EQ(localFromUtf8("one\r\ntwo\tthree\r\n", latin1), "one two three");
  EXPECT_EQ(localFromUtf8("\xe2\x82\xac \xce\xa9 \xff", latin1), "? ? ?");  // euro, omega, no UTF-8
  const tn3270::CodePage& greek = *tn3270::findCodePage("875");
  EXPECT_EQ(utf8FromLocal(localFromUtf8("\xce\xa9", greek), greek), "\xce\xa9");
}

}  // namespace
}  // namespace ehllapi
