#include "recording/record_match.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"
#include "tn3270/outbound.h"

namespace recording {
namespace {

using tn3270::test::hex;

// A panel with an input field at 2,11 and a non-display one from 2,75 to 3,23.
const char* kPanel = "F5C3 11C1591DC8 11C2591D4C 11C2F71D60";

struct MatchCase {
  const char* name;
  const char* recorded;  // hex, "*" for a marked field's contents
  const char* came;
  MatchRule rule;
  const char* why;  // "" when it matches
};

RecordLine recorded(const std::string& text) {
  RecordLine l;
  l.direction = Direction::Client;
  std::string digits;
  for (char c : text) {
    if (c == '*') {
      l.bytes = hex(digits);
      l.marks.push_back(l.bytes.size());
    } else {
      digits += c;
    }
  }
  l.bytes = hex(digits);
  return l;
}

class RecordMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(RecordMatch, AnswersWhetherTheTerminalsRecordIsTheRecordedOne) {
  tn3270::Terminal t;
  tn3270::applyOutbound(hex(kPanel), t);
  MatchResult m =
      matchRecord(recorded(GetParam().recorded), hex(GetParam().came), GetParam().rule, t);
  EXPECT_EQ(m.why, GetParam().why);
  EXPECT_EQ(m.matched, std::string(GetParam().why).empty());
}

constexpr MatchRule L = MatchRule::Loose;
constexpr MatchRule S = MatchRule::Strict;

INSTANTIATE_TEST_SUITE_P(
    Rules, RecordMatch,
    testing::Values(
        MatchCase{"SameRecord", "7D C15D 11C15A C2D6C2", "7D C15D 11C15A C2D6C2", L, ""},
        MatchCase{"AnotherAid", "7D C15D", "F3 C15D", L, "another AID"},
        MatchCase{"CursorElsewhere", "7D C15D 11C15A C2D6C2", "7D C15E 11C15A C2D6C2", L,
                  "the cursor elsewhere"},
        MatchCase{"OtherContents", "7D C15D 11C15A C2D6C2", "7D C15D 11C15A C1D3C9C3C5", L,
                  "field 2,11 holds something else"},
        MatchCase{"MarkedFieldTakesAnything", "7D C25D 11C15A C2D6C2 11C25A *",
                  "7D C25D 11C15A C2D6C2 11C25A D7C1E2E2", L, ""},
        MatchCase{"MarkedFieldTakesNothingTyped", "7D C25D 11C25A *", "7D C25D 11C25A", L, ""},
        MatchCase{"MarkedFieldMustCome", "7D C25D 11C15A C2D6C2 11C25A *", "7D C25D 11C15A C2D6C2",
                  L, "field 2,75 did not come"},
        MatchCase{"FieldNotRecorded", "7D C15D 11C15A C2D6C2", "7D C15D 11C15A C2D6C2 11C25A C1", L,
                  "field 2,75 came, not recorded"},
        MatchCase{"FieldAtAnotherAddress", "7D C15D 11C15A C2", "7D C15D 11C25A C2", L,
                  "field 2,75 where field 2,11 was recorded"},
        // 12- and 14-bit coded addresses name the same position.
        MatchCase{"AddressCodingsAgree", "7D C15D 11C15A C2", "7D 005D 11005A C2", L, ""},
        MatchCase{"QueryRepliesAnswerEachOther", "88 000E81 80", "88 0017 8186 00", L, ""},
        MatchCase{"ShortReads", "6D", "6D", L, ""},
        MatchCase{"ShortReadAgainstAnother", "6D", "6C", L, "another AID"},
        MatchCase{"StrictSameBytes", "7D C15D 11C15A C2", "7D C15D 11C15A C2", S, ""},
        MatchCase{"StrictTakesNoOtherCoding", "7D C15D 11C15A C2", "7D 005D 11005A C2", S,
                  "other bytes"},
        MatchCase{"StrictComparesQueryReplies", "88 000E81 80", "88 0017 8186 00", S,
                  "other bytes"},
        MatchCase{"StrictCannotMatchAMark", "7D C25D 11C25A *", "7D C25D 11C25A C1", S,
                  "a marked field cannot be matched byte for byte"}),
    [](const testing::TestParamInfo<MatchCase>& p) { return p.param.name; });

TEST(RecordMatchWords, SayWhatWasExpectedAndWhatCameWithoutSecrets) {
  tn3270::Terminal t;
  tn3270::applyOutbound(hex(kPanel), t);
  MatchResult m = matchRecord(recorded("7D C25D 11C15A C2D6C2 11C25A *"),
                              hex("F3 C25D 11C15A C2D6C2 11C25A D7E6"), MatchRule::Loose, t);
  EXPECT_EQ(m.expected, "Enter cursor(2,78) SBA(2,11) 'BOB' SBA(2,75) *");
  EXPECT_EQ(m.came, "PF3 cursor(2,78) SBA(2,11) 'BOB' SBA(2,75) (hidden)");
}

}  // namespace
}  // namespace recording
