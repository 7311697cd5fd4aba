// What the socket-activation variables pass to a process.
#include "platform/socket_activation.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(SocketActivation, CountsTheSocketsPassedToThisProcessOnly) {
  struct Case {
    const char* listenPid;
    const char* listenFds;
    int count;
  };
  for (const Case& c : {
           Case{"4321", "1", 1},
           Case{"4321", "2", 2},
           Case{"4321", "0", 0},
           Case{"1234", "1", 0},   // for another process
           Case{nullptr, "1", 0},  // none
           Case{"4321", nullptr, -1},
           Case{"4321", "one", -1},
           Case{"4321", "-1", -1},
           Case{"4321x", "1", 0},
           Case{"", "1", 0},
       }) {
    EXPECT_EQ(passedSocketCount(c.listenPid, c.listenFds, 4321), c.count)
        << (c.listenPid ? c.listenPid : "(unset)") << " "
        << (c.listenFds ? c.listenFds : "(unset)");
  }
}

}  // namespace
}  // namespace platform
