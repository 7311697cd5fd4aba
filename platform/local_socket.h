// Unix-domain SOCK_SEQPACKET sockets for the session agent and its clients: listen and connect
// by path, the peer's credentials, one message per send or receive with an optional descriptor
// passed beside it, and lock files that end with the process holding them.
//
//   platform::SocketResult listener = platform::listenLocal(path);
//   int client = platform::acceptLocal(listener.value).value;  // -1: none pending
//   platform::Packet p = platform::receivePacket(client, buffer);
//   if (p.status == platform::PacketStatus::Done) ...       // p.size bytes, p.fd maybe
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/socket_io.h"

namespace platform {

// Binds and listens at path (mode 0600, non-blocking, close-on-exec). The path must not exist.
SocketResult listenLocal(const std::string& path);
// The same for a byte stream (SOCK_STREAM), as programs that read lines speak.
SocketResult listenLocalStream(const std::string& path);

// A blocking, close-on-exec connection to path.
SocketResult connectLocal(const std::string& path);

// Accepts one pending connection (non-blocking, close-on-exec); -1 when none is pending, with
// the error when the accept failed.
SocketResult acceptLocal(int listenFd);

// The process and user at the other end of a connected socket.
struct PeerCredentials {
  pid_t pid = 0;
  uid_t uid = 0;
};
bool peerCredentials(int fd, PeerCredentials* peer);
bool sameUserPeer(int fd);

enum class PacketStatus { Done, WouldBlock, Closed, TooLong, Failed };
struct Packet {
  PacketStatus status = PacketStatus::Failed;
  std::size_t size = 0;
  int fd = -1;  // a descriptor that came with the message (close-on-exec), else -1
};

// Sends one message, with a descriptor beside it when passFd >= 0. Never blocks and never
// raises SIGPIPE: a peer that does not read gets WouldBlock.
PacketStatus sendPacket(int fd, std::span<const std::uint8_t> message, int passFd = -1);
// Receives one message. waitMs: 0 returns WouldBlock at once when none is there, -1 waits
// without limit. A message longer than the buffer is TooLong (its bytes are dropped).
Packet receivePacket(int fd, std::span<std::uint8_t> buffer, int waitMs);

// A lock on a file (created mode 0600) held on a close-on-exec descriptor: it ends with the
// process, however that ends. -1 when another process holds it (or on an error); with wait,
// waits up to waitMs for it.
int takeFileLock(const std::string& path, int waitMs);
void dropFileLock(int fd);

}  // namespace platform
