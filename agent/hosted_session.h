// One session the agent holds: its host connection and its shared screen, published after
// every change of the session (on the thread that made it).
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "agent/protocol_names.h"
#include "platform/poll_wait.h"
#include "sessions/host_connection.h"
#include "sessions/protocol.h"
#include "sessions/region.h"
#include "sessions/session_table.h"

namespace agent {

class HostedSession final : public tn3270::ChangeListener {
 public:
  // The definition as a client sent it: one table line and the table's directory. done (the
  // agent's loop's) is rung when an open has ended and whenever the host connection ends.
  HostedSession(char name, std::string tableLine, std::string directory, platform::Waker* done);
  ~HostedSession();
  HostedSession(const HostedSession&) = delete;
  HostedSession& operator=(const HostedSession&) = delete;

  char name() const { return name_; }
  const std::string& tableLine() const { return tableLine_; }
  const std::string& directory() const { return directory_; }
  bool sameDefinition(const std::string& line, const std::string& directory) const;

  // Opens (or opens again, after a loss) the host connection in a thread of its own, which
  // rings done when it has ended; finishOpen() then takes the connection (or the reason).
  void startOpen();
  bool opening() const { return openThread_.joinable(); }
  bool openFinished() const { return openFinished_; }
  bool finishOpen(std::string* error);
  // The host connection is up, as last published: read without the session's lock, so that
  // the agent's loop never waits for a busy session.
  bool connected() const { return connected_.load(std::memory_order_acquire); }
  tn3270::Session* session() { return connection_.session.get(); }
  // The agent's loop drives the session's connection: it watches eventFd() while driven()
  // and calls service() when that is readable or serviceDueMs() (monotonic, 0: never) has come.
  bool driven() const { return driven_ && connection_.session; }
  int eventFd() const { return connection_.session->eventFd(); }
  std::int64_t serviceDueMs() const { return serviceDueMs_; }
  void service();

  // Publishes the current state: after every change of the session, and with new holders.
  // The changes of one turn of the loop's are published once, at its end.
  void publish();
  void sessionChanged() override;
  void setHolders(const RegionHolders& holders);
  int shareRegion() const { return region_.shareDescriptor(); }

  // IND$FILE transfers, one at a time, each in a thread of its own that rings done when it
  // has ended. fd is the local file (owned from here on); owner the client it is for.
  bool transferRunning() const { return transferThread_.joinable(); }
  void startTransfer(const Transfer& request, int fd, int owner, platform::Waker* done);
  bool transferFinished() const { return transferFinished_; }
  // Joins a finished transfer; its result, and the client it is for (-1 when it has gone).
  TransferDone takeTransfer(int* owner);
  // The client of the transfer has gone: the transfer is cancelled and its result dropped.
  void abandonTransfer(int owner);
  // The client of the transfer cancels it: the host is told, and the result goes to it.
  void cancelTransfer(int owner);

 private:
  static bool driveUntilUnlocked(tn3270::Session& session, std::chrono::milliseconds timeout);
  // Keeps whether the host connection is up, and rings done_ when it has gone down.
  void noteConnected(bool up);
  // Closes the session and publishes its end.
  void shutDown();
  // A transfer from its command to its end, on the transfer's thread.
  TransferDone runTransfer(const Transfer& request, int fd);
  // Types a transfer's command when the keyboard is free and not taken over.
  bool startCommand(tn3270::Session& session, const Transfer& request);
  // A transfer waiting to type its command gives up: its client has gone, or the session ends.
  void dropCommand();

  char name_;
  std::string tableLine_;
  std::string directory_;
  sessions::HostConnection connection_;
  RegionWriter region_;
  bool regionReady_ = false;
  std::mutex publishLock_;
  RegionHolders holders_;
  std::atomic<bool> connected_{false};
  platform::Waker* done_;
  std::thread openThread_;
  std::atomic<bool> openFinished_{false};
  bool openedDriven_ = false;  // the opened session is still the loop's to drive
  bool driven_ = false;
  std::int64_t serviceDueMs_ = 0;
  bool changedInTurn_ = false;  // the session changed during the loop's turn under way
  sessions::HostConnection opened_;
  std::string openError_;
  // Whether a person has taken the session over, for a transfer about to type its command.
  std::mutex keyboardLock_;
  std::condition_variable handedBack_;
  bool takenOver_ = false;
  std::atomic<bool> transferCancelAsked_{false};
  bool commandDropped_ = false;
  std::thread transferThread_;
  std::atomic<bool> transferFinished_{false};
  int transferOwner_ = -1;
  TransferDone transferResult_;
};

}  // namespace agent
