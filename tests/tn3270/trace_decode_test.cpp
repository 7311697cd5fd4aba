/*
 * Checks the words the tracer gives for 3270 records, in both directions. Each case may first
 * apply a setup record to a new Terminal, so that the record under test meets fields already on
 * its screen. The record is then decoded against that terminal and the text compared in full, so a
 * change in wording or spacing fails the case.
 */
#include "tn3270/trace_decode.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"
#include "tn3270/outbound.h"

namespace tn3270 {
namespace {

using test::hex;

// The name becomes the gtest case name, so it must be unique and made of letters and digits.
struct DecodeCase {
  const char* name;
  bool inbound;
  const char* setup;  // a host record applied first (may be empty)
  const char* record;
  const char* expected;
};

class TraceDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(TraceDecode, SaysWhatTheRecordDoes) {
  Terminal t;
  // An empty setup skips applyOutbound, and the case runs on a new terminal.
  if (*GetParam().setup) applyOutbound(hex(GetParam().setup), t);
  std::vector<uint8_t> r = hex(GetParam().record);
  // The record under test is decoded, not applied first: the terminal holds only what the setup
  // left.
  std::string got =
      GetParam().inbound ? decodeInbound(r, t.screen, *t.codePage) : decodeOutbound(r, t);
  EXPECT_EQ(got, GetParam().expected);
}

// In WriteIntoAnExistingNonDisplayField the setup puts attributes at addresses 0 and 5. The
// record's 40 41 is address 1, shown as SBA(1,2), so its D7 falls in the hidden field and only a
// count appears.
INSTANTIATE_TEST_SUITE_P(
    Records, TraceDecode,
    testing::Values(
        DecodeCase{"OrdersInWords", false, "", "F5 C3 11 40 4A 1D 60 C8 C9 13",
                   "EraseWrite WCC(reset,restore,resetMDT) SBA(1,11) SF(protected) 'HI' IC"},
        DecodeCase{"NonDisplayFieldStartedInTheRecord", false, "", "F5 C3 1D 4C D7 E6 1D 60 C1",
                   "EraseWrite WCC(reset,restore,resetMDT) SF(unprotected,nondisplay) (2 hidden) "
                   "SF(protected) 'A'"},
        DecodeCase{"WriteIntoAnExistingNonDisplayField", false, "F5 C3 1D 4C 11 40 45 1D 60",
                   "F1 C3 11 40 41 D7", "Write WCC(reset,restore,resetMDT) SBA(1,2) (1 hidden)"},
        DecodeCase{"InboundPasswordHidden", true, "F5 C3 1D 40 40 40 40 1D 4C 40 40 40 1D 60",
                   "7D 40 C8 11 40 C1 C1 C2 11 40 C5 D7 E6",
                   "Enter cursor(1,9) SBA(1,2) 'AB' SBA(1,6) (2 hidden)"},
        DecodeCase{"CharacterOverAnAttributeJoinsTheFieldBefore", false, "F5 C3 1D 4C 1D 60",
                   "F1 C3 11 40 41 D7 D7", "Write WCC(reset,restore,resetMDT) SBA(1,2) (2 hidden)"},
        DecodeCase{"AddressPastTheEnd", false, "", "F5 C3 11 7F 7F",
                   "EraseWrite WCC(reset,restore,resetMDT) SBA(4095 (past the end))"},
        // The trace says what the write did: it stops with it, and follows the address a PT
        // moved to (here into a non-display field).
        DecodeCase{"StopsWhereTheWriteStops", false, "", "F5 C3 C1 11 7F 7F C2",
                   "EraseWrite WCC(reset,restore,resetMDT) 'A' SBA(4095 (past the end))"},
        DecodeCase{"ProgramTabIntoANonDisplayField", false, "F5 C3 1D 60 1D 4C 40 40 1D 60",
                   "F1 C3 11 40 40 05 C1",
                   "Write WCC(reset,restore,resetMDT) SBA(1,1) PT (1 hidden)"},
        DecodeCase{"TruncatedOrder", false, "", "F5 C3 C1 29 02 C0",
                   "EraseWrite WCC(reset,restore,resetMDT) 'A' (record ends inside an order)"},
        DecodeCase{"ShortRead", true, "", "6C", "PA1"},
        DecodeCase{"Query", false, "", "F3 00 05 01 FF 02",
                   "WriteStructuredField ReadPartition(Query)"}),
    [](const testing::TestParamInfo<DecodeCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace tn3270
