// The name of a CHANGE_WINDOW_NAME or CHANGE_SWITCH_NAME set request, as the length word and
// the first NUL cut it.
#include "ehllapi/window_name.h"

#include <gtest/gtest.h>

namespace ehllapi {
namespace {

TEST(WindowName, TheLengthAndTheFirstNulEndTheName) {
  struct Case {
    const char* what;
    std::string data;      // the buffer, PSID and option first
    std::uint16_t length;  // the length word
    std::size_t capacity;  // 0: the buffer's size
    std::optional<std::string> name;
  };
  const std::string longest = "A\x01" + std::string(60, 'n') + '\0';
  const Case cases[] = {
      {"a NUL inside the length", std::string("A\x01Payroll\0junk", 14), 14, 0, "Payroll"},
      {"a NUL that ends the length", std::string("A\x01Payroll\0", 10), 10, 0, "Payroll"},
      {"no NUL: the last byte gives way", "A\x01Payroll", 9, 0, "Payrol"},
      {"only the NUL: an empty name", std::string("A\x01\0", 3), 3, 0, ""},
      {"the longest", longest, 63, 0, std::string(60, 'n')},
      {"61 bytes and no NUL", "A\x01" + std::string(61, 'n'), 63, 0, std::string(60, 'n')},
      {"control characters stay as given", std::string("A\x01\x1b]2;x\x07\0", 9), 9, 0,
       "\x1b]2;x\x07"},
      {"too short", "A\x01", 2, 0, std::nullopt},
      {"too long", longest + "n", 64, 0, std::nullopt},
      {"past the buffer", std::string("A\x01Pay\0", 6), 6, 5, std::nullopt},
  };
  for (const Case& c : cases) {
    std::string buffer = c.data;
    std::uint16_t length = c.length;
    Call call{buffer.data(), c.capacity != 0 ? c.capacity : buffer.size(), length};
    EXPECT_EQ(windowNameOf(call), c.name) << c.what;
    EXPECT_EQ(length, c.length) << c.what << ": the length word stays";
  }
}

}  // namespace
}  // namespace ehllapi
