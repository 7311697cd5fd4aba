#include "interpreter/screen_rows.h"

#include <gtest/gtest.h>

#include <string>

namespace interpreter {
namespace {

struct RowsCase {
  const char* name;
  std::string text;
  std::size_t width;
  std::string rows;
};

class ScreenRows : public testing::TestWithParam<RowsCase> {};

TEST_P(ScreenRows, CutsTheTextIntoRowsOfTheWidth) {
  EXPECT_EQ(inRows(GetParam().text, GetParam().width), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenRows,
    testing::Values(RowsCase{"whole rows", "ABCDEF", 3, "ABC\r\nDEF"},
                    RowsCase{"a part row at the end", "ABCDEFG", 3, "ABC\r\nDEF\r\nG"},
                    RowsCase{"one row", "ABC", 3, "ABC"},
                    RowsCase{"shorter than a row", "AB", 3, "AB"}, RowsCase{"empty", "", 3, ""},
                    RowsCase{"no width known", "ABCDEF", 0, "ABCDEF"},
                    RowsCase{"a 24x80 screen", std::string(1920, 'x'), 80,
                             [] {
                               std::string rows(80, 'x');
                               for (int i = 1; i < 24; ++i) rows += "\r\n" + std::string(80, 'x');
                               return rows;
                             }()}),
    [](const testing::TestParamInfo<RowsCase>& test) {
      std::string name = test.param.name;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
}  // namespace interpreter
