#include "agent/hosted_session.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/socket_io.h"
#include "sessions/background_file.h"
#include "sessions/transfer_wait.h"

namespace agent {
namespace {

// The session whose turn the loop's thread takes now: its changes wait for the turn's end.
thread_local const HostedSession* turnUnderWay = nullptr;

}  // namespace

HostedSession::HostedSession(char name, std::string tableLine, std::string directory,
                             platform::Waker* done)
    : name_(name),
      tableLine_(std::move(tableLine)),
      directory_(std::move(directory)),
      done_(done) {}

HostedSession::~HostedSession() {
  if (openThread_.joinable()) openThread_.join();
  // Closing the session ends a running transfer's wait.
  shutDown();
  if (transferThread_.joinable()) transferThread_.join();
  // The session's thread ends here, while everything it may still publish into lives.
  connection_ = sessions::HostConnection{};
}

bool HostedSession::sameDefinition(const std::string& line, const std::string& directory) const {
  return line == tableLine_ && directory == directory_;
}

void HostedSession::startOpen() {
  openFinished_ = false;
  openThread_ = std::thread([this] {
    sessions::SessionTable table =
        sessions::parseSessionTable(tableLine_, "the table line", directory_);
    if (!table.errors.empty() || table.sessions.size() != 1 ||
        table.sessions[0].shortName != name_) {
      openError_ =
          table.errors.empty() ? "the table line does not define the session" : table.errors[0];
    } else if (!regionReady_ && !region_.create(&openError_)) {
      // nothing to open the session into
    } else {
      regionReady_ = true;
      sessions::SessionEntry& entry = table.sessions[0];
      entry.options.ownThread = false;  // the agent's loop drives its sessions
      opened_ = sessions::connectHost(entry, &openError_);
      // The keyboard stays locked until the host's first write; give the host the connect
      // time-out to send it, as a program's own session does.
      if (opened_.session)
        openedDriven_ = driveUntilUnlocked(*opened_.session, entry.options.connectTimeout);
    }
    openFinished_ = true;
    done_->ring();
  });
}

// Until the agent's loop takes it, the open's thread drives the session; whether it is still
// to be driven.
bool HostedSession::driveUntilUnlocked(tn3270::Session& session,
                                       std::chrono::milliseconds timeout) {
  const std::int64_t until = platform::monotonicMs() + timeout.count();
  for (;;) {
    const tn3270::Session::Service due = session.service();
    const std::int64_t left = until - platform::monotonicMs();
    if (!due.driven) {
      session.waitUntilUnlocked(std::chrono::milliseconds(std::max<std::int64_t>(left, 0)));
      return false;
    }
    const tn3270::ImageHeader h = session.header();
    if (h.lock == tn3270::Lock::None || h.connection == tn3270::ConnectionState::Disconnected ||
        left <= 0)
      return true;
    platform::PollEntry entry{session.eventFd(), true, false};
    platform::pollWait({&entry, 1},
                       int(due.timeoutMs < 0 ? left : std::min<std::int64_t>(due.timeoutMs, left)));
  }
}

void HostedSession::service() {
  if (!driven_ || !connection_.session) return;
  turnUnderWay = this;
  const tn3270::Session::Service due = connection_.session->service();
  turnUnderWay = nullptr;
  if (std::exchange(changedInTurn_, false)) publish();
  driven_ = due.driven;
  serviceDueMs_ = due.driven && due.timeoutMs >= 0 ? platform::monotonicMs() + due.timeoutMs : 0;
}

bool HostedSession::finishOpen(std::string* error) {
  openThread_.join();
  openFinished_ = false;
  if (!opened_.session) {
    *error = openError_;
    return false;
  }
  const tn3270::Snapshot first = opened_.session->snapshot();
  if (first.oia.connection == tn3270::ConnectionState::Disconnected) {
    *error = "the host closed the connection before its first screen: " +
             (first.oia.disconnectReason.empty() ? "closed" : first.oia.disconnectReason);
    opened_ = sessions::HostConnection{};
    return false;
  }
  sessions::HostConnection old;
  {
    // A publish under way on the old session's thread sees the new session.
    std::lock_guard<std::mutex> lock(publishLock_);
    old = std::move(connection_);
    connection_ = std::move(opened_);
    opened_ = sessions::HostConnection{};
  }
  if (old.session) old.session->setChangeListener(nullptr);
  old = sessions::HostConnection{};
  connection_.session->setChangeListener(this);
  driven_ = openedDriven_;
  serviceDueMs_ = 0;
  service();  // what came meanwhile, and when it is due again
  publish();
  return true;
}

void HostedSession::sessionChanged() {
  if (turnUnderWay == this) {
    changedInTurn_ = true;
    return;
  }
  publish();
}

void HostedSession::publish() {
  std::lock_guard<std::mutex> lock(publishLock_);
  if (!connection_.session) {
    noteConnected(false);
    return;
  }
  const tn3270::Snapshot shot = connection_.session->snapshot();
  noteConnected(shot.oia.connection != tn3270::ConnectionState::Disconnected);
  region_.publish(shot, holders_);
}

void HostedSession::noteConnected(bool up) {
  if (connected_.exchange(up, std::memory_order_acq_rel) && !up) done_->ring();
}

void HostedSession::setHolders(const RegionHolders& holders) {
  {
    std::lock_guard<std::mutex> lock(keyboardLock_);
    takenOver_ = holders.takenOver;
  }
  handedBack_.notify_all();
  {
    std::lock_guard<std::mutex> lock(publishLock_);
    holders_ = holders;
  }
  publish();
}

namespace {

constexpr std::chrono::seconds kKeyboardWait{60};

}  // namespace

// Types the command at the cursor and presses Enter once the keyboard is free and no person
// has taken the session over; false when it cannot within the minute. The look at the
// take-over and the typing hold the keyboard lock, so that a take-over comes either before
// the command (which then waits for the hand-back) or after it (the transfer runs on).
bool HostedSession::startCommand(tn3270::Session& session, const Transfer& request) {
  if (session.snapshot().oia.isInhibited() && request.autoReset) session.press(tn3270::Key::Reset);
  const auto deadline = std::chrono::steady_clock::now() + kKeyboardWait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (session.waitUntilUnlocked(std::max(left, std::chrono::milliseconds(0))) !=
        tn3270::WaitResult::Satisfied)
      return false;
    std::unique_lock<std::mutex> lock(keyboardLock_);
    if (takenOver_) {
      // The person may lock the keyboard again before handing back: look again then.
      handedBack_.wait_until(lock, deadline, [this] { return !takenOver_ || commandDropped_; });
      if (takenOver_ || commandDropped_) return false;
      continue;
    }
    return session.type(request.command) == tn3270::InputStatus::Ok &&
           session.press(tn3270::Key::Enter) == tn3270::InputStatus::Ok;
  }
}

void HostedSession::startTransfer(const Transfer& request, int fd, int owner,
                                  platform::Waker* done) {
  transferOwner_ = owner;
  transferFinished_ = false;
  transferCancelAsked_ = false;
  {
    std::lock_guard<std::mutex> lock(keyboardLock_);
    commandDropped_ = false;
  }
  transferThread_ = std::thread([this, request, fd, done] {
    transferResult_ = runTransfer(request, fd);
    transferFinished_ = true;
    done->ring();
  });
}

// The file and the transfer end before the result is told: the agent's loop, which joins the
// thread then, waits for nothing.
TransferDone HostedSession::runTransfer(const Transfer& request, int fd) {
  tn3270::Session& session = *connection_.session;
  // The program's file, read or written by a thread of its own: the session's lock never
  // waits for it.
  sessions::BackgroundFile file(fd, request.upload, [&session] { session.resumeTransfer(); });
  platform::closeFd(fd);
  const tn3270::Snapshot shot = session.snapshot();
  tn3270::FileTransfer ft({request.upload, request.ascii, request.crlf}, *shot.codePage, file,
                          shot.dftBufferSize);
  TransferDone result;
  if (session.attachTransfer(&ft)) {
    if (startCommand(session, request)) {
      // Quiet: the program writes its own lines.
      result.end =
          sessions::waitForTransfer(session, ft, sessions::transferTimeout(request.timeout), true,
                                    request.upload, &transferCancelAsked_)
              .ending;
    }
    session.detachTransfer();
    // An exchange the host closed, finished or cancelled: wait for its next screen to
    // give the keyboard back.
    if (ft.finished()) session.waitUntilUnlocked(kKeyboardWait);
  }
  const tn3270::TransferOutcome& o = ft.outcome();
  result.messageReceived = o.messageReceived;
  result.message = o.message;
  result.messageNumber = o.messageNumber;
  result.localReadFailed = o.localReadFailed;
  result.localWriteFailed = o.localWriteFailed;
  result.cancelled = o.cancelled;
  result.localError = file.error();
  return result;
}

TransferDone HostedSession::takeTransfer(int* owner) {
  transferThread_.join();
  transferFinished_ = false;
  *owner = transferOwner_;
  transferOwner_ = -1;
  return std::move(transferResult_);
}

void HostedSession::abandonTransfer(int owner) {
  if (!transferThread_.joinable() || transferOwner_ != owner) return;
  transferOwner_ = -1;
  dropCommand();
  if (connection_.session) connection_.session->cancelTransfer();
}

void HostedSession::cancelTransfer(int owner) {
  if (!transferThread_.joinable() || transferOwner_ != owner) return;
  // Asked before the session's cancel, which wakes the wait to see it.
  transferCancelAsked_ = true;
  dropCommand();
  if (connection_.session) connection_.session->cancelTransfer();
}

void HostedSession::dropCommand() {
  {
    std::lock_guard<std::mutex> lock(keyboardLock_);
    commandDropped_ = true;
  }
  handedBack_.notify_all();
}

void HostedSession::shutDown() {
  dropCommand();
  if (!connection_.session) return;
  connection_.session->setChangeListener(nullptr);
  connection_.session->close();
  // The clients see the connection end.
  publish();
}

}  // namespace agent
