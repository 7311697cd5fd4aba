#include "platform/socket_activation.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace platform {
namespace {

bool wholeNumber(const char* text, long* number) {
  if (text == nullptr || *text == '\0') return false;
  const std::string_view s(text);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *number);
  return ec == std::errc() && end == s.data() + s.size();
}

int socketOption(int fd, int option) {
  int value = 0;
  socklen_t size = sizeof value;
  return ::getsockopt(fd, SOL_SOCKET, option, &value, &size) == 0 ? value : -1;
}

}  // namespace

int passedSocketCount(const char* listenPid, const char* listenFds, pid_t self) {
  long pid = 0;
  if (!wholeNumber(listenPid, &pid) || pid != self) return 0;
  long count = 0;
  if (!wholeNumber(listenFds, &count) || count < 0 || count > 1024) return -1;
  return static_cast<int>(count);
}

ActivatedSocket activatedSocket() {
  const int count =
      passedSocketCount(std::getenv("LISTEN_PID"), std::getenv("LISTEN_FDS"), ::getpid());
  ::unsetenv("LISTEN_PID");
  ::unsetenv("LISTEN_FDS");
  ::unsetenv("LISTEN_FDNAMES");
  ActivatedSocket passed;
  if (count == 0) return passed;
  if (count != 1) {
    passed.error =
        "the service manager passed " +
        std::string(count < 0 ? "an unreadable LISTEN_FDS" : std::to_string(count) + " sockets") +
        "; one listening socket is served";
    return passed;
  }
  const int fd = kFirstPassedDescriptor;
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      address.ss_family != AF_UNIX || socketOption(fd, SO_TYPE) != SOCK_SEQPACKET ||
      socketOption(fd, SO_ACCEPTCONN) != 1) {
    passed.error =
        "the socket passed (descriptor 3) is not a listening Unix-domain "
        "SOCK_SEQPACKET socket (ListenSequentialPacket= in the socket unit)";
    return passed;
  }
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  passed.fd = fd;
  return passed;
}

}  // namespace platform
