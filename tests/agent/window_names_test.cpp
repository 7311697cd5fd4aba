// The window names of one session: the latest set by a client still attached shows; a reset
// or a client's leaving brings back the one before it, and at last the session's own.
#include "agent/window_names.h"

#include <gtest/gtest.h>

namespace agent {
namespace {

WindowName named(WindowNameKind kind, const char* name) {
  return {kind, false, name};
}
WindowName reset(WindowNameKind kind) {
  return {kind, true, ""};
}

TEST(WindowNames, TheLatestNameOfAClientStillThereShows) {
  constexpr auto kWindow = WindowNameKind::Window, kSwitch = WindowNameKind::Switch;
  constexpr int kFirst = 7, kSecond = 9;
  WindowNames names;
  EXPECT_EQ(names.shown(kWindow), "");
  names.set(kFirst, named(kWindow, "Payroll"));
  names.set(kFirst, named(kSwitch, "PAY"));
  EXPECT_EQ(names.shown(kWindow), "Payroll");
  EXPECT_EQ(names.shown(kSwitch), "PAY");
  names.set(kSecond, named(kWindow, "Monitor"));
  EXPECT_EQ(names.shown(kWindow), "Monitor");
  EXPECT_EQ(names.shown(kSwitch), "PAY") << "each kind on its own";
  // The first client names its window again: its name is the latest now.
  names.set(kFirst, named(kWindow, "Payroll 2"));
  EXPECT_EQ(names.shown(kWindow), "Payroll 2");
  names.set(kFirst, reset(kWindow));
  EXPECT_EQ(names.shown(kWindow), "Monitor");
  names.forget(kSecond);
  EXPECT_EQ(names.shown(kWindow), "");
  EXPECT_FALSE(names.empty());
  names.forget(kFirst);
  EXPECT_EQ(names.shown(kSwitch), "");
  EXPECT_TRUE(names.empty());
  // A reset by a client that holds no name changes nothing.
  names.set(kFirst, named(kSwitch, "PAY"));
  names.set(kSecond, reset(kSwitch));
  EXPECT_EQ(names.shown(kSwitch), "PAY");
}

}  // namespace
}  // namespace agent
