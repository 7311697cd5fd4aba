#include "s3270/wait_position.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// "kind row col offset text" of a parsed condition, "!" and the error, or "-" for no such name.
std::string describe(const std::string& name, std::vector<std::string> args) {
  std::string error;
  std::optional<s3270::WaitPosition> p = s3270::parseWaitPosition(name, args, &error);
  if (!p) return "-";
  if (!error.empty()) return "!" + error;
  return std::string(p->name) + " " + (p->row ? std::to_string(*p->row) : "-") + " " +
         std::to_string(p->col) + " " + std::to_string(p->offset) + " " + p->text;
}

TEST(WaitPosition, TakesRowAndColumnFromOneOrAnOffset) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    const char* want;
  };
  const Case cases[] = {
      {"CursorAt", {"8", "17"}, "CursorAt 8 17 0 "},
      {"cursorat", {"655"}, "CursorAt - 0 655 "},
      {"InputFieldAt", {"1", "1"}, "InputFieldAt 1 1 0 "},
      {"StringAt", {"1", "2", "TALVOR"}, "StringAt 1 2 0 TALVOR"},
      {"STRINGAT", {"1", "TALVOR"}, "StringAt - 0 1 TALVOR"},
      {"CursorAt", {}, "!Wait(): CursorAt takes a row and column, or an offset"},
      {"CursorAt", {"1", "2", "3"}, "!Wait(): CursorAt takes a row and column, or an offset"},
      {"StringAt", {"1"}, "!Wait(): StringAt takes a row and column, or an offset, then the text"},
      {"StringAt", {"1", ""}, "!Wait(): StringAt's text is empty"},
      {"CursorAt", {"0", "1"}, "!Wait(): CursorAt: Invalid position"},
      {"CursorAt", {"x"}, "!Wait(): CursorAt: Invalid position"},
      {"CursorAt", {"-1"}, "!Wait(): CursorAt: Invalid position"},
      {"InputField", {}, "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(c.name, c.args), c.want) << c.name;
}

TEST(WaitPosition, HoldsOnTheScreenItNames) {
  tn3270::Snapshot shot;                     // 24 x 80
  shot.screen.cell(0).setAttribute(0x60);    // protected
  shot.screen.cell(100).setAttribute(0x40);  // an input field from 101
  const char text[] = "READY";
  for (int i = 0; i < 5; ++i)
    shot.screen.cell(static_cast<uint16_t>(82 + i)).value =
        shot.codePage->host(static_cast<uint8_t>(text[i]));
  shot.screen.setCursor(105);
  std::string error;
  auto holds = [&](const std::string& name, std::vector<std::string> args) {
    std::optional<s3270::WaitPosition> p = s3270::parseWaitPosition(name, args, &error);
    std::optional<uint16_t> address = s3270::waitAddress(*p, shot.screen);
    return address && s3270::waitPositionHolds(*p, *address, shot);
  };
  EXPECT_TRUE(holds("CursorAt", {"2", "26"}));
  EXPECT_TRUE(holds("CursorAt", {"105"}));
  EXPECT_FALSE(holds("CursorAt", {"2", "25"}));
  EXPECT_TRUE(holds("InputFieldAt", {"2", "22"}));
  EXPECT_FALSE(holds("InputFieldAt", {"2", "21"}));  // the field's attribute
  EXPECT_FALSE(holds("InputFieldAt", {"1", "50"}));
  EXPECT_TRUE(holds("StringAt", {"2", "3", "READY"}));
  EXPECT_TRUE(holds("StringAt", {"82", "REA"}));
  EXPECT_FALSE(holds("StringAt", {"2", "3", "READY!"}));
  // Off the screen: no address.
  for (const auto& args : std::vector<std::vector<std::string>>{{"25", "1"}, {"1", "81"}, {"1920"}})
    EXPECT_FALSE(holds("CursorAt", args));
  EXPECT_FALSE(holds("StringAt", {"1919", "ab"}));
}

}  // namespace
