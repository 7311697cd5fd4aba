#include "s3270/status_line.h"

#include <gtest/gtest.h>

namespace {

using tn3270::ConnectionState;
using tn3270::Lock;

// A 24x80 screen with a protected field at 0 and an input field at 100, cursor at `cursor`.
tn3270::Snapshot screenWith(ConnectionState state, Lock lock, uint16_t cursor) {
  tn3270::Snapshot s;
  s.screen.cell(0).setAttribute(0x60);
  s.screen.cell(100).setAttribute(0x40);
  s.screen.setCursor(cursor);
  s.oia.connection = state;
  s.oia.lock = lock;
  return s;
}

TEST(StatusLine, GivesTheTwelveFields) {
  struct Case {
    std::optional<tn3270::Snapshot> shot;
    const char* want;
  };
  const Case cases[] = {
      {std::nullopt, "L U U N N 4 24 80 0 0 0x0 1.250"},
      {screenWith(ConnectionState::Tn3270eLuLu, Lock::None, 105),
       "U F U C(mvs) I 4 24 80 1 25 0x0 1.250"},
      {screenWith(ConnectionState::Tn3270, Lock::TerminalWait, 50),
       "L F P C(mvs) I 4 24 80 0 50 0x0 1.250"},
      {screenWith(ConnectionState::Tn3270, Lock::OperatorError, 50),
       "L F P C(mvs) I 4 24 80 0 50 0x0 1.250"},
      // The input field's own attribute position: its field is unprotected, as s3270 shows it.
      {screenWith(ConnectionState::Negotiating, Lock::SystemWait, 100),
       "L F U C(mvs) P 4 24 80 1 20 0x0 1.250"},
      {screenWith(ConnectionState::Nvt, Lock::None, 105), "U F U C(mvs) C 4 24 80 1 25 0x0 1.250"},
      // After the end the screen and cursor stay; the connection fields say none.
      {screenWith(ConnectionState::Disconnected, Lock::NotConnected, 50),
       "L F U N N 4 24 80 0 50 0x0 1.250"},
  };
  for (const Case& c : cases) {
    s3270::StatusInput in;
    in.snapshot = c.shot ? &*c.shot : nullptr;
    in.host = "mvs";
    in.seconds = 1.25;
    EXPECT_EQ(s3270::formatStatus(in), c.want);
  }
}

}  // namespace
