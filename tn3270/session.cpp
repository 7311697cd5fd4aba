#include "tn3270/session.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/poll_wait.h"
#include "platform/socket_io.h"
#include "tn3270/client_protocol.h"
#include "tn3270/connection.h"
#include "tn3270/trace.h"

namespace tn3270 {

// The session's state lives here, guarded by one mutex: the protocol core, the bytes waiting
// to go to the host, and a snapshot kept up to date after every change (waits read it, the
// application copies it). The connection thread does all socket I/O; the application's
// calls queue their bytes and wake it.
class Session::Impl {
 public:
  Impl(const SessionOptions& options, std::unique_ptr<Connection> connection,
       std::unique_ptr<Trace> trace)
      : protocol_(options), connection_(std::move(connection)), trace_(std::move(trace)) {
    protocol_.setTrace(trace_.get());
    protocol_.connected(connection_->isTls());
    protocol_.fillSnapshot(current_);
    thread_ = std::thread([this] { run(); });
  }

  ~Impl() { stop("closed by the application"); }

  void stop(const std::string& reason) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.ring();
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    protocol_.disconnected(reason);
    changedLocked();
    connection_.reset();
  }

  Snapshot snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return current_;
  }

  WaitResult waitUntil(const std::function<bool(const Snapshot&)>& condition,
                       std::chrono::milliseconds timeout) {
    // A bound far beyond any real wait keeps the deadline arithmetic from overflowing.
    constexpr std::chrono::milliseconds kLongest = std::chrono::hours(24 * 365);
    auto deadline = std::chrono::steady_clock::now() + std::min(timeout, kLongest);
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      if (condition(current_)) return WaitResult::Satisfied;
      if (current_.oia.connection == ConnectionState::Disconnected) return WaitResult::Disconnected;
      if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
        if (condition(current_)) return WaitResult::Satisfied;
        return current_.oia.connection == ConnectionState::Disconnected ? WaitResult::Disconnected
                                                                        : WaitResult::TimedOut;
      }
    }
  }

  bool attachTransfer(FileTransfer* transfer) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (transfer_ != nullptr) return false;
    transfer_ = transfer;
    protocol_.setTransfer(transfer);
    return true;
  }
  void detachTransfer() {
    std::lock_guard<std::mutex> lock(mutex_);
    transfer_ = nullptr;
    protocol_.setTransfer(nullptr);
  }
  void cancelTransfer() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (transfer_ != nullptr) transfer_->cancel();
  }

  // Runs one input call under the lock and queues whatever it wants sent.
  template <typename Call>
  InputStatus input(Call call) {
    std::vector<uint8_t> out;
    InputStatus status;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      status = call(protocol_, out);
      if (!out.empty()) outgoing_.insert(outgoing_.end(), out.begin(), out.end());
      changedLocked();
    }
    if (!out.empty()) wake_.ring();
    return status;
  }

 private:
  void changedLocked() {
    protocol_.fillSnapshot(current_);
    changed_.notify_all();
  }

  void fail(const std::string& reason) {
    std::lock_guard<std::mutex> lock(mutex_);
    protocol_.disconnected(reason);
    changedLocked();
  }

  // Sends everything; false when the socket fails (the session is then disconnected) or the
  // session is being closed.
  bool sendAll(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      platform::IoResult r = connection_->write(std::span(bytes).subspan(done));
      if (r.status == platform::IoStatus::Done) {
        done += r.count;
      } else if (r.status == platform::IoStatus::WouldBlock) {
        // A host that stops reading must not keep close() from ending this thread.
        platform::PollEntry entries[2] = {
            {connection_->fd(), !connection_->wantsWrite(), connection_->wantsWrite()},
            {wake_.fd(), true, false}};
        platform::pollWait(entries, -1);
        if (entries[1].readable) {
          wake_.drain();
          std::lock_guard<std::mutex> lock(mutex_);
          if (stopping_) return false;
        }
      } else {
        fail("cannot send to the host: " + connection_->lastError());
        return false;
      }
    }
    return true;
  }

  void run() {
    std::vector<uint8_t> buffer(16384);
    std::vector<uint8_t> sending;
    while (true) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        sending.swap(outgoing_);
        outgoing_.clear();
      }
      if (!sending.empty()) {
        if (!sendAll(sending)) return;
        sending.clear();
      }
      platform::IoResult r = connection_->read(buffer);
      if (r.status == platform::IoStatus::Done) {
        std::vector<uint8_t> out;
        std::lock_guard<std::mutex> lock(mutex_);
        protocol_.receive(std::span(buffer.data(), r.count), out);
        outgoing_.insert(outgoing_.end(), out.begin(), out.end());
        changedLocked();
        continue;
      }
      if (r.status == platform::IoStatus::Closed) {
        fail("the host closed the connection");
        return;
      }
      if (r.status == platform::IoStatus::Failed) {
        fail("connection lost: " + connection_->lastError());
        return;
      }
      if (connection_->hasPending()) continue;
      platform::PollEntry entries[2] = {
          {connection_->fd(), !connection_->wantsWrite(), connection_->wantsWrite()},
          {wake_.fd(), true, false}};
      platform::pollWait(entries, -1);
      if (entries[1].readable) wake_.drain();
    }
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  ClientProtocol protocol_;
  FileTransfer* transfer_ = nullptr;  // the IND$FILE transfer attached, not owned
  Snapshot current_;
  std::vector<uint8_t> outgoing_;
  bool stopping_ = false;
  std::unique_ptr<Connection> connection_;
  std::unique_ptr<Trace> trace_;
  platform::Waker wake_;
  std::thread thread_;
};

namespace {

std::unique_ptr<Trace> openTrace(const SessionOptions& options, std::string* error, bool* failed) {
  *failed = false;
  std::string path = options.traceFile;
  if (path.empty()) {
    const char* env = std::getenv("TALVOR_TRACE");
    if (env != nullptr) path = env;
  }
  if (path.empty()) return nullptr;
  std::unique_ptr<Trace> t = Trace::open(path, options.traceMaxBytes, error);
  if (!t) *failed = true;
  return t;
}

}  // namespace

Session::Session(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Session::~Session() = default;

std::unique_ptr<Session> Session::open(const Target& target, const SessionOptions& options,
                                       std::string* error) {
  bool traceFailed;
  std::unique_ptr<Trace> trace = openTrace(options, error, &traceFailed);
  if (traceFailed) return nullptr;
  std::unique_ptr<Connection> c = Connection::open(target, options, error);
  if (!c) return nullptr;
  if (trace) trace->note("session to " + target.host + " port " + std::to_string(target.port));
  return std::unique_ptr<Session>(
      new Session(std::make_unique<Impl>(options, std::move(c), std::move(trace))));
}

std::unique_ptr<Session> Session::adopt(int fd, const SessionOptions& options, std::string* error) {
  bool traceFailed;
  std::unique_ptr<Trace> trace = openTrace(options, error, &traceFailed);
  if (traceFailed) {
    platform::closeFd(fd);
    return nullptr;
  }
  if (fd < 0) {
    *error = "no connection to adopt";
    return nullptr;
  }
  if (trace)
    trace->note("session on a connection handed over by the program (fd " + std::to_string(fd) +
                ")");
  return std::unique_ptr<Session>(
      new Session(std::make_unique<Impl>(options, Connection::adopt(fd), std::move(trace))));
}

Snapshot Session::snapshot() const {
  return impl_->snapshot();
}

WaitResult Session::waitUntilUnlocked(std::chrono::milliseconds timeout) {
  return impl_->waitUntil([](const Snapshot& s) { return s.oia.lock == Lock::None; }, timeout);
}

WaitResult Session::waitForUpdate(uint64_t screenSeen, uint64_t oiaSeen,
                                  std::chrono::milliseconds timeout) {
  return impl_->waitUntil(
      [=](const Snapshot& s) { return s.screenUpdates > screenSeen || s.oiaUpdates > oiaSeen; },
      timeout);
}

WaitResult Session::waitUntil(const std::function<bool(const Snapshot&)>& condition,
                              std::chrono::milliseconds timeout) {
  return impl_->waitUntil(condition, timeout);
}

InputStatus Session::type(std::string_view text) {
  return impl_->input([&](ClientProtocol& p, std::vector<uint8_t>&) { return p.type(text); });
}

InputStatus Session::press(Key key) {
  return impl_->input(
      [&](ClientProtocol& p, std::vector<uint8_t>& out) { return p.press(key, out); });
}

InputStatus Session::moveCursor(uint16_t address) {
  return impl_->input(
      [&](ClientProtocol& p, std::vector<uint8_t>&) { return p.moveCursor(address); });
}

InputStatus Session::putText(uint16_t address, std::string_view text) {
  return impl_->input(
      [&](ClientProtocol& p, std::vector<uint8_t>&) { return p.putText(address, text); });
}

InputStatus Session::putField(uint16_t address, std::string_view text) {
  return impl_->input(
      [&](ClientProtocol& p, std::vector<uint8_t>&) { return p.putField(address, text); });
}

bool Session::attachTransfer(FileTransfer* transfer) {
  return impl_->attachTransfer(transfer);
}
void Session::detachTransfer() {
  impl_->detachTransfer();
}
void Session::cancelTransfer() {
  impl_->cancelTransfer();
}

void Session::close() {
  impl_->stop("closed by the application");
}

}  // namespace tn3270
