#include "ehllapi/session_parms.h"

#include <gtest/gtest.h>

#include <functional>

namespace ehllapi {
namespace {

struct OptionCase {
  const char* options;
  // A predicate instead of a full expected SessionParms, so a row names just the fields its
  // options touch. A change in some other field goes unnoticed here.
  std::function<bool(const SessionParms&)> holds;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// OptionCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const OptionCase& c, std::ostream* os) {
  *os << '"' << c.options << '"';
}

class OptionEffect : public testing::TestWithParam<OptionCase> {};

TEST_P(OptionEffect, TakesEffectAndIsValid) {
  SessionParms parms;
  OptionsResult result = applySessionOptions(parms, GetParam().options);
  EXPECT_TRUE(result.allValid) << GetParam().options;
  // When everything is valid the prefix spans the whole string, separators included: for "
  // ,STREOT,, ,NWAIT " that is 19 bytes, the trailing blank among them.
  EXPECT_EQ(result.validPrefix, std::string_view(GetParam().options).size());
  EXPECT_TRUE(GetParam().holds(parms)) << GetParam().options;
}

INSTANTIATE_TEST_SUITE_P(
    Table, OptionEffect,
    testing::Values(
        OptionCase{"STREOT",
                   [](const SessionParms& p) { return p.stringMode == StringMode::Terminated; }},
        OptionCase{"STREOT,STRLEN",
                   [](const SessionParms& p) { return p.stringMode == StringMode::Length; }},
        OptionCase{"EOT=;", [](const SessionParms& p) { return p.eot == ';'; }},
        OptionCase{"EOT=,", [](const SessionParms& p) { return p.eot == ','; }},
        OptionCase{"SRCHFROM SRCHBKWD",
                   [](const SessionParms& p) { return p.searchFrom && p.searchBackward; }},
        OptionCase{"SRCHFROM,SRCHALL", [](const SessionParms& p) { return !p.searchFrom; }},
        OptionCase{"ATTRB",
                   [](const SessionParms& p) { return p.attributes == AttributeMode::Raw; }},
        OptionCase{"NULLATTRB",
                   [](const SessionParms& p) { return p.attributes == AttributeMode::Null; }},
        OptionCase{"IPAUSE", [](const SessionParms& p) { return p.interruptiblePause; }},
        OptionCase{"ESC=#", [](const SessionParms& p) { return p.escape == '#'; }},
        OptionCase{"NORESET", [](const SessionParms& p) { return !p.autoReset; }},
        OptionCase{"LWAIT", [](const SessionParms& p) { return p.wait == WaitMode::Long; }},
        OptionCase{"NWAIT", [](const SessionParms& p) { return p.wait == WaitMode::None; }},
        OptionCase{"EAB,XLATE", [](const SessionParms& p) { return p.eab && p.translateEab; }},
        OptionCase{"NOBLANK", [](const SessionParms& p) { return !p.blankNulls; }},
        OptionCase{"CFGSIZE", [](const SessionParms& p) { return p.configuredSize; }},
        OptionCase{"NODISPLAY", [](const SessionParms& p) { return !p.display; }},
        OptionCase{"PUTEAB", [](const SessionParms& p) { return p.putEab; }},
        OptionCase{"RETRY", [](const SessionParms& p) { return p.retry; }},
        OptionCase{"streot,srchbkwd",
                   [](const SessionParms& p) {
                     return p.stringMode == StringMode::Terminated && p.searchBackward;
                   }},
        OptionCase{"  ,STREOT,, ,NWAIT ",
                   [](const SessionParms& p) {
                     return p.stringMode == StringMode::Terminated && p.wait == WaitMode::None;
                   }},
        OptionCase{"QUIET,TIMEOUT=J",
                   [](const SessionParms& p) { return p.quiet && p.transferTimeout == 'J'; }},
        OptionCase{"QUIET TIMEOUT=9 NOQUIET TIMEOUT=0",
                   [](const SessionParms& p) { return !p.quiet && p.transferTimeout == '0'; }},
        OptionCase{"tron", [](const SessionParms& p) { return p.trace == TraceMode::On; }},
        OptionCase{"TRON,TROFF", [](const SessionParms& p) { return p.trace == TraceMode::Off; }},
        // The sharing options: the last one given counts; the key is kept as written.
        OptionCase{
            "read_write",
            [](const SessionParms& p) { return p.sharing == sessions::agent::Sharing::ReadWrite; }},
        OptionCase{
            "SUPER_WRITE,WRITE_NONE",
            [](const SessionParms& p) { return p.sharing == sessions::agent::Sharing::WriteNone; }},
        OptionCase{"KEY$AbCd1234",
                   [](const SessionParms& p) { return p.sharingKey == "AbCd1234"; }},
        OptionCase{"KEY$AbCd1234 NOKEY",
                   [](const SessionParms& p) { return p.sharingKey.empty(); }}));

TEST(SessionParms, OptionsWithoutEffectHereAreAcceptedAndChangeNothing) {
  SessionParms parms;
  OptionsResult result = applySessionOptions(parms,
                                             "CONPHYS CONLOG EAD NOEAD SO SPACESO NOSO "
                                             "EXTEND_PS NOEXTEND_PS OLDOIA NEWOIA");
  EXPECT_TRUE(result.allValid);
  // Comparing with a default-built object covers whatever fields its equality compares, so no
  // single field has to be named.
  EXPECT_EQ(parms, SessionParms{});
}

struct InvalidCase {
  const char* options;
  // Offset at which the first bad option starts, counting the separators before it. "STREOT,BOGUS"
  // gives 7: six letters and the comma.
  std::size_t validPrefix;
};

void PrintTo(const InvalidCase& c, std::ostream* os) {
  *os << '"' << c.options << '"';
}

class InvalidOption : public testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidOption, ReportsTheBytesBeforeTheFirstInvalidOption) {
  SessionParms parms;
  OptionsResult result = applySessionOptions(parms, GetParam().options);
  EXPECT_FALSE(result.allValid) << GetParam().options;
  EXPECT_EQ(result.validPrefix, GetParam().validPrefix) << GetParam().options;
}

// "SRCHALL,,EAB=1" gives 9, seven letters and two commas. STRLENX shows that a name must match in
// full, not just at its start. A blank is refused as the value of ESC= and EOT=, and the keys of 5
// and 9 characters fail where the valid table's key of 8 passes.
INSTANTIATE_TEST_SUITE_P(Table, InvalidOption,
                         testing::Values(InvalidCase{"BOGUS", 0}, InvalidCase{"STREOT,BOGUS", 7},
                                         InvalidCase{"STREOT BOGUS,ALSO", 7},
                                         InvalidCase{"ESC= ", 0}, InvalidCase{"EOT= ", 0},
                                         InvalidCase{"ESC=", 0}, InvalidCase{"ESC=ab", 0},
                                         InvalidCase{"TIMEOUT=A", 0}, InvalidCase{"TIMEOUT=O", 0},
                                         InvalidCase{"KEY$SHORT", 0},
                                         InvalidCase{"KEY$TOOLONGXX", 0}, InvalidCase{"STRLENX", 0},
                                         InvalidCase{"SRCHALL,,EAB=1", 9}));

// A bad option does not stop the scan: STREOT and NWAIT both come after BOGUS and are still
// applied. validPrefix is 0 here although two options took effect, so it cannot be read as the
// extent of what was applied.
TEST(SessionParms, ValidOptionsTakeEffectDespiteInvalidOnes) {
  SessionParms parms;
  OptionsResult result = applySessionOptions(parms, "BOGUS,STREOT,NOPE,NWAIT");
  EXPECT_FALSE(result.allValid);
  EXPECT_EQ(result.validPrefix, 0u);
  EXPECT_EQ(parms.stringMode, StringMode::Terminated);
  EXPECT_EQ(parms.wait, WaitMode::None);
}

// The option table relies on these starting values. If autoReset began as false, for instance, the
// NORESET row would pass even if the option did nothing.
TEST(SessionParms, DefaultsAreTheDocumentedOnes) {
  SessionParms parms;
  EXPECT_EQ(parms.stringMode, StringMode::Length);
  EXPECT_EQ(parms.eot, '\0');
  EXPECT_FALSE(parms.searchFrom);
  EXPECT_FALSE(parms.searchBackward);
  EXPECT_EQ(parms.attributes, AttributeMode::Blank);
  EXPECT_FALSE(parms.interruptiblePause);
  EXPECT_EQ(parms.escape, '@');
  EXPECT_TRUE(parms.autoReset);
  EXPECT_EQ(parms.wait, WaitMode::Timed);
  EXPECT_FALSE(parms.eab);
  EXPECT_TRUE(parms.blankNulls);
  EXPECT_TRUE(parms.display);
}

}  // namespace
}  // namespace ehllapi
