/*
 * Pins down the exact texts and the handle parsing that procedures depend on. Two tables drive
 * most of the checks: one sends error codes through both error text functions, the other feeds
 * handle texts to parseHandleText. Texts are compared whole, including periods, line ends and the
 * blank that handleText puts after the number.
 */
#include "rexxfuncs/result_texts.h"
#include "rexxfuncs/handle_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace rexxfuncs;

struct TextCase {
  platform::Os2Error code;
  const char* makePipe;
  const char* transaction;
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << "code " << c.code; }
};

class QuillinkTexts : public ::testing::TestWithParam<TextCase> {};

// The same code reads differently by operation: 231 is Pipe Busy when making a pipe and an unknown
// error in a transaction. The two fallback texts also differ, the first ending in a period and the
// second not.
TEST_P(QuillinkTexts, AreExactlyThoseAProcedureExpects) {
  EXPECT_EQ(makePipeErrorText(GetParam().code), GetParam().makePipe);
  EXPECT_EQ(transactionErrorText(GetParam().code), GetParam().transaction);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, QuillinkTexts,
    ::testing::Values(
        TextCase{87, "MKPIPERR: Invalid Pipe Parameter.", "TRPIPERR: Unknown Pipe Error: 87"},
        TextCase{8, "MKPIPERR: Not Enough Memory to Open Pipe.", "TRPIPERR: Unknown Pipe Error: 8"},
        TextCase{84, "MKPIPERR: Pipe Unopened - Out of Structures.",
                 "TRPIPERR: Unknown Pipe Error: 84"},
        TextCase{3, "MKPIPERR: Pipe Unopened - Path Not Found.", "TRPIPERR: Unknown Pipe Error: 3"},
        TextCase{231, "MKPIPERR: Pipe Busy.", "TRPIPERR: Unknown Pipe Error: 231"},
        TextCase{1, "MKPIPERR: Unknown Pipe Error: 1.", "TRPIPERR: Invalid Function"},
        TextCase{121, "MKPIPERR: Unknown Pipe Error: 121.", "TRPIPERR: Time Out Waiting for Pipe"},
        TextCase{95, "MKPIPERR: Unknown Pipe Error: 95.", "TRPIPERR: Interrupt Waiting for Pipe"},
        TextCase{230, "MKPIPERR: Unknown Pipe Error: 230.", "TRPIPERR: Bad Pipe"},
        TextCase{109, "MKPIPERR: Unknown Pipe Error: 109.", "TRPIPERR: Unknown Pipe Error: 109"}));

TEST(QuillinkTexts, StartFailureAndHandleTexts) {
  EXPECT_EQ(startErrorText(2),
            "CREPGMER: Unable to start TALVOR.EXE, request failed with return code: 2\n");
  EXPECT_EQ(handleText(5), "5 ");
  EXPECT_EQ(handleText(65535), "65535 ");
}

struct HandleCase {
  // A std::string, because one case holds a zero byte and the parser gets the length apart from
  // the data.
  std::string text;
  HandleTextKind kind;
  platform::Hpipe handle;
  friend void PrintTo(const HandleCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class HandleTexts : public ::testing::TestWithParam<HandleCase> {};

TEST_P(HandleTexts, GiveTheHandleAtTheirStart) {
  const ParsedHandle parsed = parseHandleText(GetParam().text.data(), GetParam().text.size());
  EXPECT_EQ(parsed.kind, GetParam().kind) << GetParam().text;
  // The handle has a meaning for Number alone, so the 0 in the other cases is not compared.
  if (parsed.kind == HandleTextKind::Number) {
    EXPECT_EQ(parsed.handle, GetParam().handle);
  }
}

// Parsing takes the leading digits and stops at the first other character, so 7x9 gives 7, and
// leading zeros do no harm. 65541 is 65536 + 5 and must be out of range, not 5. The zero byte and
// the 5 are separate literals because together they would be read as one octal escape.
INSTANTIATE_TEST_SUITE_P(Texts, HandleTexts,
                         ::testing::Values(HandleCase{"5 ", HandleTextKind::Number, 5},
                                           HandleCase{"12", HandleTextKind::Number, 12},
                                           HandleCase{"7x9", HandleTextKind::Number, 7},
                                           HandleCase{"000000000005", HandleTextKind::Number, 5},
                                           HandleCase{"65535", HandleTextKind::Number, 65535},
                                           HandleCase{"65541", HandleTextKind::OutOfRange, 0},
                                           HandleCase{"99999999999999999999",
                                                      HandleTextKind::OutOfRange, 0},
                                           HandleCase{" 5", HandleTextKind::NotNumeric, 0},
                                           HandleCase{"x5", HandleTextKind::NotNumeric, 0},
                                           HandleCase{"", HandleTextKind::NotNumeric, 0},
                                           HandleCase{std::string("\0"
                                                                  "5",
                                                                  2),
                                                      HandleTextKind::NotNumeric, 0}));

}  // namespace
