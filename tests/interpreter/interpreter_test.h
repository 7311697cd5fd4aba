// The fixture of the interpreter tests: every stand-in starts afresh.
#pragma once

#include <gtest/gtest.h>

#include "tests/interpreter/channel_ends.h"
#include "tests/interpreter/fakes/fake_clock.h"
#include "tests/interpreter/fakes/fake_console.h"
#include "tests/interpreter/fakes/scripted_hllapi.h"

namespace testing_support {

class InterpreterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes::resetHllapi();
    fakes::resetConsole();
    fakes::resetClock();
  }
};

}  // namespace testing_support
