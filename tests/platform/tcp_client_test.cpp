#include "platform/tcp_client.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "platform/socket_io.h"

namespace platform {
namespace {

int option(int fd, int level, int name) {
  int value = -1;
  socklen_t size = sizeof value;
  ::getsockopt(fd, level, name, &value, &size);
  return value;
}

// Host connections stay noticed when they go quiet: keepalive from a minute of silence, and
// no Nagle delay on the small records of 3270.
TEST(TcpConnect, SetsKeepaliveAndNoDelay) {
  SocketResult listener = listenTcp("127.0.0.1", 0);
  ASSERT_TRUE(listener.ok()) << listener.error.text();
  std::string where = localAddress(listener.value);
  uint16_t port = uint16_t(std::stoi(where.substr(where.rfind(':') + 1)));
  std::string error;
  int fd = tcpConnect("127.0.0.1", port, std::chrono::seconds(5), &error);
  ASSERT_GE(fd, 0) << error;
  EXPECT_EQ(option(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
  EXPECT_EQ(option(fd, IPPROTO_TCP, TCP_KEEPIDLE), 60);
  EXPECT_NE(option(fd, IPPROTO_TCP, TCP_NODELAY), 0);
  closeFd(fd);
  closeFd(listener.value);
}

}  // namespace
}  // namespace platform
