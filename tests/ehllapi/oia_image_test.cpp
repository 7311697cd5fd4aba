#include "ehllapi/oia_image.h"

#include <gtest/gtest.h>

namespace ehllapi {
namespace {

using tn3270::ConnectionState;
using tn3270::Lock;
using tn3270::OperatorError;

// Sets just these three members; a test that needs another, such as insertMode or
// disconnectReason, assigns it on the returned object.
tn3270::Oia state(ConnectionState connection, Lock lock,
                  OperatorError error = OperatorError::None) {
  tn3270::Oia oia;
  oia.connection = connection;
  oia.lock = lock;
  oia.error = error;
  return oia;
}

struct GroupCase {
  const char* name;
  tn3270::Oia oia;
  // Zero-based index into the image; value below is compared with the whole byte, so a stray extra
  // bit fails the case too.
  std::size_t offset;
  std::uint8_t value;
};

class OiaGroups : public testing::TestWithParam<GroupCase> {};

TEST_P(OiaGroups, SetTheDocumentedBit) {
  auto image = oiaImage(GetParam().oia, 'A', tn3270::defaultCodePage(), false);
  EXPECT_EQ(image[GetParam().offset], GetParam().value) << GetParam().name;
}

// One byte can serve several states: offset 89 is 0x40 for a terminal wait, 0x10 for minus
// function and 0x08 for too much entered, while a protected position shows at offset 90.
INSTANTIATE_TEST_SUITE_P(
    Table, OiaGroups,
    testing::Values(
        GroupCase{"LU-LU owns the screen", state(ConnectionState::Tn3270eLuLu, Lock::None), 81,
                  0x14},
        GroupCase{"classic TN3270", state(ConnectionState::Tn3270, Lock::None), 81, 0x14},
        GroupCase{"SSCP-LU", state(ConnectionState::Tn3270eSscpLu, Lock::None), 81, 0x24},
        GroupCase{"unbound", state(ConnectionState::Tn3270eUnbound, Lock::SystemWait), 81, 0x08},
        GroupCase{"not connected", state(ConnectionState::Disconnected, Lock::NotConnected), 81,
                  0x00},
        GroupCase{"X-clock", state(ConnectionState::Tn3270eLuLu, Lock::TerminalWait), 89, 0x40},
        GroupCase{"X-system", state(ConnectionState::Tn3270eLuLu, Lock::SystemWait), 91, 0x20},
        GroupCase{"unlocked: no inhibit", state(ConnectionState::Tn3270eLuLu, Lock::None), 89,
                  0x00},
        GroupCase{
            "wrong place",
            state(ConnectionState::Tn3270, Lock::OperatorError, OperatorError::ProtectedPosition),
            90, 0x08},
        GroupCase{"minus function",
                  state(ConnectionState::Tn3270, Lock::OperatorError, OperatorError::MinusFunction),
                  89, 0x10},
        GroupCase{"too much entered",
                  state(ConnectionState::Tn3270, Lock::OperatorError, OperatorError::Overflow), 89,
                  0x08}));

TEST(OiaImage, FormatImageAndCommunicationCheck) {
  tn3270::Oia lost = state(ConnectionState::Disconnected, Lock::NotConnected);
  lost.disconnectReason = "host closed the connection";
  auto image = oiaImage(lost, 'B', tn3270::defaultCodePage(), false);
  EXPECT_EQ(image.size(), 103u);
  EXPECT_EQ(image[0], 1);
  EXPECT_EQ(image[1], 0x40);      // EBCDIC blank
  EXPECT_EQ(image[1 + 7], 0xC2);  // EBCDIC B, the short name at column 7
  EXPECT_EQ(image[96], 0x80);
  EXPECT_EQ(image[82], 0x10);  // alphanumeric
}

TEST(OiaImage, InsertMode) {
  tn3270::Oia oia = state(ConnectionState::Tn3270, Lock::None);
  oia.insertMode = true;
  EXPECT_EQ(oiaImage(oia, 'A', tn3270::defaultCodePage(), false)[87], 0x80);
}

// A take-over shows in the marker while the host leaves the keyboard free; the host's own lock
// shows first.
TEST(OiaImage, TakenOverMarker) {
  const tn3270::CodePage& page = tn3270::defaultCodePage();
  auto marker = [&](const tn3270::Oia& oia) {
    auto image = oiaImage(oia, 'A', page, true);
    std::string text;
    for (std::size_t i = 10; i < 17; ++i) text.push_back(char(page.local(image[i])));
    return text;
  };
  EXPECT_EQ(marker(state(ConnectionState::Tn3270, Lock::None)), "X TAKEN");
  EXPECT_EQ(marker(state(ConnectionState::Tn3270, Lock::TerminalWait)), "X CLOCK");
  auto image = oiaImage(state(ConnectionState::Tn3270, Lock::None), 'A', page, false);
  EXPECT_EQ(image[10], page.host(' '));
}

// A session the host kept in the clear after offering TLS says so in the line image; any other
// leaves the place blank.
TEST(OiaImage, NotSecureAfterAnOfferOfTls) {
  const tn3270::CodePage& page = tn3270::defaultCodePage();
  auto at36 = [&](const tn3270::Oia& oia) {
    auto image = oiaImage(oia, 'A', page, false);
    std::string text;
    for (std::size_t i = 1 + 36; i < 1 + 46; ++i) text.push_back(char(page.local(image[i])));
    return text;
  };
  tn3270::Oia oia = state(ConnectionState::Tn3270eLuLu, Lock::None);
  EXPECT_EQ(at36(oia), std::string(10, ' '));
  oia.tlsAbandoned = true;
  EXPECT_EQ(at36(oia), "NOT SECURE");
}

}  // namespace
}  // namespace ehllapi
