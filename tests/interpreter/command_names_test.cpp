#include "interpreter/command_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ehllapi/function_table.h"

using interpreter::lookUpCommandName;

namespace {

struct NameCase {
  const char* fnum;
  std::int16_t number;
  const char* upperCased;
};

class NameLookup : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameLookup, FindsTheLongestNameFnumBeginsWith) {
  char fnum[64];
  std::strcpy(fnum, GetParam().fnum);
  EXPECT_EQ(lookUpCommandName(fnum), GetParam().number) << GetParam().fnum;
  EXPECT_STREQ(fnum, GetParam().upperCased);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameLookup,
    ::testing::Values(NameCase{"sendkey", 3, "SENDKEY"}, NameCase{"SendKey", 3, "SENDKEY"},
                      NameCase{"SENDKEY ", 3, "SENDKEY "}, NameCase{"SENDKEYS", 3, "SENDKEYS"},
                      NameCase{"copy_ps_to_str", 8, "COPY_PS_TO_STR"},
                      NameCase{"COPY_PS", 5, "COPY_PS"}, NameCase{"COPY_PSX", 5, "COPY_PSX"},
                      NameCase{"copy_ps_to_clipboard", 35, "COPY_PS_TO_CLIPBOARD"},
                      NameCase{"paste_clipboard_to_ps", 36, "PASTE_CLIPBOARD_TO_PS"},
                      NameCase{"QUERY_SESSION_STATUS", 22, "QUERY_SESSION_STATUS"},
                      NameCase{"query_sessions", 10, "QUERY_SESSIONS"},
                      NameCase{"CONNECT", -1, "CONNECT"},
                      NameCase{"COPY_STR_TO_P", -1, "COPY_STR_TO_P"},
                      NameCase{"change_window_name", 106, "CHANGE_WINDOW_NAME"},
                      NameCase{"cancel_file_transfer", 92, "CANCEL_FILE_TRANSFER"},
                      NameCase{"Start_Playing_Macro", 110, "START_PLAYING_MACRO"},
                      NameCase{"f\xe9o", -1, "F\xe9O"}, NameCase{"", -1, ""}));

TEST(FunctionTable, HoldsTheValidFunctionNumbersAndNoOthers) {
  const std::string valid =
      "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 17 18 20 21 22 23 24 25 30 31 32 33 34 35 36 40 41 42 "
      "43 "
      "50 51 52 53 60 80 81 82 90 91 92 99 101 102 103 104 105 106 110 125 ";
  std::string found;
  for (unsigned long n = 0; n <= 200; ++n) {
    if (ehllapi::findFunction(n) != nullptr) found += std::to_string(n) + " ";
  }
  EXPECT_EQ(found, valid);
  // Every name finds its own number.
  for (const ehllapi::FunctionFacts& entry : ehllapi::kFunctions) {
    std::string name(entry.name);
    EXPECT_EQ(lookUpCommandName(name.data()), entry.number) << entry.name;
  }
}

}  // namespace
