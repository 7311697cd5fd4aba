#include "tn3270/session.h"

#include <atomic>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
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
// to go to the host, and the screen image kept up to date after every change of the screen
// (copies and searches read it; a snapshot is taken from the protocol core when asked for).
// The connection thread reads; on a plain TCP connection the application's calls send their
// bytes themselves when nothing else is on its way, else they queue them and wake the thread.
// Each wait's condition is checked by whoever makes a change, under the lock; the waiters are
// woken, after the lock is released, only when one of them holds or the connection is down.
class Session::Impl {
 public:
  Impl(const Target& target, const SessionOptions& options, std::unique_ptr<Connection> connection,
       std::unique_ptr<Trace> trace, std::string tracePath)
      : target_(target),
        options_(options),
        protocol_(options),
        traceMaxBytes_(options.traceMaxBytes),
        nopMs_(std::chrono::milliseconds(options.nopInterval).count()),
        lastActivity_(platform::monotonicMs()),
        tracePath_(std::move(tracePath)),
        connection_(std::move(connection)),
        trace_(std::move(trace)) {
    protocol_.setTrace(trace_.get());
    protocol_.connected(connection_->isTls());
    textTable_ = textTable(*protocol_.terminal().codePage);
    refreshImage(true);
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
    {
      std::lock_guard<std::mutex> lock(mutex_);
      protocol_.disconnected(reason);
      refreshImage(true);
      connection_.reset();
    }
    changed();
  }

  Snapshot snapshot() const {
    Snapshot s;
    std::lock_guard<std::mutex> lock(mutex_);
    protocol_.fillSnapshot(s);
    return s;
  }

  bool setTracing(bool on, const std::string& fallbackPath, std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!on) {
      if (trace_) trace_->note("trace switched off by the application");
      protocol_.setTrace(nullptr);
      trace_.reset();
      return true;
    }
    if (trace_) return true;
    if (tracePath_.empty()) tracePath_ = fallbackPath;
    trace_ = Trace::open(tracePath_, traceMaxBytes_, error);
    if (!trace_) return false;
    trace_->note("trace switched on by the application");
    protocol_.setTrace(trace_.get());
    return true;
  }

  ImageHeader header() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return image_.header;
  }

  ImageHeader copyText(uint16_t from, std::span<char> out) const {
    std::lock_guard<std::mutex> lock(mutex_);
    uint16_t positions = image_.header.positions();
    if (from < positions) {
      std::memcpy(out.data(), image_.text + from, std::min<size_t>(out.size(), positions - from));
    }
    return image_.header;
  }

  // Waits until holds() is true; it is called with the state locked, at once and after every
  // change (by the thread that made it).
  template <typename Holds>
  WaitResult waitFor(Holds holds, std::chrono::milliseconds timeout) {
    // A bound far beyond any real wait keeps the deadline arithmetic from overflowing.
    constexpr std::chrono::milliseconds kLongest = std::chrono::hours(24 * 365);
    auto deadline = std::chrono::steady_clock::now() + std::min(timeout, kLongest);
    std::unique_lock<std::mutex> lock(mutex_);
    Waiter waiter{[&] { return holds(image_.header); }};
    waiting_.push_back(&waiter);
    WaitResult result = waitLocked(lock, waiter, deadline);
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &waiter));
    return result;
  }

  WaitResult waitUntil(const std::function<bool(const Snapshot&)>& condition,
                       std::chrono::milliseconds timeout) {
    Snapshot s;
    return waitFor(
        [&](const ImageHeader&) {
          protocol_.fillSnapshot(s);
          return condition(s);
        },
        timeout);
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

  // Runs one input call under the lock and sends whatever it wants sent.
  template <typename Call>
  InputStatus input(Call call) {
    std::vector<uint8_t> out;
    InputStatus status;
    bool queued = false;
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      status = call(protocol_, out);
      if (!out.empty()) queued = !sendNowLocked(out);
      refreshImage(true);
      wake = worthWakingLocked();
    }
    changed(wake);
    if (queued) wake_.ring();
    return status;
  }

 private:
  // Brings the image up to date: its state always, its text when the screen may have changed.
  void refreshImage(bool screenChanged) {
    ImageHeader& h = image_.header;
    h.screenUpdates = protocol_.screenUpdates();
    h.oiaUpdates = protocol_.oiaUpdates();
    h.connection = protocol_.oia().connection;
    h.lock = protocol_.oia().lock;
    if (screenChanged) {
      renderText(protocol_.terminal().screen, textTable_, image_);
    } else {
      h.cursor = protocol_.terminal().screen.cursor();
    }
  }

  // A wait under way. A condition found to hold by the thread that made a change is not asked
  // again (a condition may note what it has seen): the waiter takes that answer.
  struct Waiter {
    std::function<bool()> holds;
    bool satisfied = false;
  };

  WaitResult waitLocked(std::unique_lock<std::mutex>& lock, Waiter& w,
                        std::chrono::steady_clock::time_point deadline) {
    auto down = [&] { return image_.header.connection == ConnectionState::Disconnected; };
    auto holds = [&] { return w.satisfied || w.holds(); };
    while (true) {
      if (holds()) return WaitResult::Satisfied;
      if (down()) return WaitResult::Disconnected;
      if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
        if (holds()) return WaitResult::Satisfied;
        return down() ? WaitResult::Disconnected : WaitResult::TimedOut;
      }
    }
  }

  // True when a change must wake the waiters: the condition of one of them holds now, or the
  // connection is down.
  bool worthWakingLocked() {
    bool wake = image_.header.connection == ConnectionState::Disconnected;
    for (Waiter* w : waiting_) {
      if (!w->satisfied && w->holds()) w->satisfied = true;
      wake = wake || w->satisfied;
    }
    return wake;
  }

  // Writes the bytes to a plain TCP socket at once when nothing else is queued or being
  // sent, so that they keep their order; what does not go at once is queued for the
  // connection thread (false: it must be woken). A TLS connection is written by the
  // connection thread only: one TLS object must not be used by two threads at once.
  bool sendNowLocked(std::span<const uint8_t> bytes) {
    size_t done = 0;
    if (connection_ && !upgrading_ && !connection_->isTls() && outgoing_.empty() &&
        !threadSending_ && !stopping_) {
      while (done < bytes.size()) {
        platform::IoResult r = platform::writeSome(connection_->fd(), bytes.subspan(done));
        if (r.status != platform::IoStatus::Done) break;  // the thread retries, or reports
        done += r.count;
      }
      if (done > 0) lastActivity_ = platform::monotonicMs();
    }
    if (done == bytes.size()) return true;
    outgoing_.insert(outgoing_.end(), bytes.begin() + long(done), bytes.end());
    return false;
  }

  void fail(const std::string& reason) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      protocol_.disconnected(reason);
      refreshImage(true);
    }
    changed();
  }

  // Sends everything; false when the socket fails (the session is then disconnected) or the
  // session is being closed.
  bool sendAll(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      platform::IoResult r = connection_->write(std::span(bytes).subspan(done));
      if (r.status == platform::IoStatus::Done) {
        done += r.count;
        std::lock_guard<std::mutex> lock(mutex_);
        lastActivity_ = platform::monotonicMs();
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

  // START_TLS: what is queued goes out in the clear first, then the handshake runs on this
  // thread while the application's writes queue up behind it. False when it failed (the
  // session is then disconnected).
  bool startTls() {
    std::vector<uint8_t> sending;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      sending.swap(outgoing_);
    }
    if (!sending.empty() && !sendAll(sending)) return false;
    std::string error;
    bool ok = connection_->startTls(target_, options_.tls, connectDeadline_, &error);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      upgrading_ = false;
      if (ok) protocol_.tlsStarted();
      refreshImage(false);
    }
    changed();
    if (!ok) {
      fail("START_TLS: " + error);
      hangUp();
    }
    return ok;
  }

  // Closes the connection from this side, so that the host is not left waiting for answers
  // that will not come.
  void hangUp() {
    std::lock_guard<std::mutex> lock(mutex_);
    connection_.reset();
  }

  // With nop= set: queues a NOP when the connection has been quiet that long, and returns how
  // many milliseconds remain until the next one is due (-1: none ever is).
  int keepAliveLocked() {
    if (nopMs_ <= 0) return -1;
    int64_t due = lastActivity_ + nopMs_ - platform::monotonicMs();
    if (due > 0) return int(due);
    protocol_.keepAlive(outgoing_);
    lastActivity_ = platform::monotonicMs();
    return 0;
  }

  // The host closed the connection while it was being asked for an LU of the list: the next
  // one is asked for on a new connection. False when there is none (or no address to connect
  // to again), or the new connection failed; *reason then says why the session ends.
  bool reconnectForNextLu(std::string* reason) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      bool again = protocol_.luRefusedByClose() && !target_.host.empty();
      if (std::string failure = protocol_.luFailure(); !failure.empty()) *reason = failure;
      if (!again) return false;
      connection_.reset();
      outgoing_.clear();
    }
    std::string error;
    std::unique_ptr<Connection> c = Connection::open(target_, options_, &error);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!c) {
        *reason = "cannot connect again to ask for the next LU: " + error;
        return false;
      }
      connection_ = std::move(c);
      lastActivity_ = platform::monotonicMs();
      protocol_.connected(connection_->isTls());
      refreshImage(true);
    }
    changed();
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
        threadSending_ = !sending.empty();
      }
      if (!sending.empty()) {
        if (!sendAll(sending)) return;
        sending.clear();
        std::lock_guard<std::mutex> lock(mutex_);
        threadSending_ = false;
      }
      platform::IoResult r = connection_->read(buffer);
      if (r.status == platform::IoStatus::Done) {
        std::vector<uint8_t> out;
        bool tlsDue;
        std::string failure;
        bool wake = false;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          lastActivity_ = platform::monotonicMs();
          uint64_t screenBefore = protocol_.screenUpdates();
          protocol_.receive(std::span(buffer.data(), r.count), out);
          outgoing_.insert(outgoing_.end(), out.begin(), out.end());
          refreshImage(protocol_.screenUpdates() != screenBefore);
          tlsDue = protocol_.tlsDue();
          failure = protocol_.failure();
          upgrading_ = tlsDue;
          wake = worthWakingLocked();
        }
        changed(wake);
        if (!failure.empty()) {
          fail(failure);
          hangUp();
          return;
        }
        if (tlsDue && !startTls()) return;
        continue;
      }
      if (r.status == platform::IoStatus::Closed || r.status == platform::IoStatus::Failed) {
        std::string reason = r.status == platform::IoStatus::Closed
                                 ? "the host closed the connection"
                                 : "connection lost: " + connection_->lastError();
        if (reconnectForNextLu(&reason)) continue;
        fail(reason);
        return;
      }
      if (connection_->hasPending()) continue;
      int timeout;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        timeout = keepAliveLocked();
      }
      if (timeout == 0) continue;
      platform::PollEntry entries[2] = {
          {connection_->fd(), !connection_->wantsWrite(), connection_->wantsWrite()},
          {wake_.fd(), true, false}};
      platform::pollWait(entries, timeout);
      if (entries[1].readable) wake_.drain();
    }
  }

  // Wakes the waiters (unless none of their conditions holds) and tells the listener, outside
  // the lock.
  void changed(bool wakeWaiters = true) {
    if (wakeWaiters) changed_.notify_all();
    if (ChangeListener* l = listener_.load(std::memory_order_acquire)) l->sessionChanged();
  }

 public:
  std::atomic<ChangeListener*> listener_{nullptr};

 private:
  Target target_;  // for the checks of a START_TLS upgrade
  SessionOptions options_;
  // The connect time-out bounds a START_TLS handshake too, counted from the session's start.
  std::chrono::steady_clock::time_point connectDeadline_ =
      std::chrono::steady_clock::now() + options_.connectTimeout;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  ClientProtocol protocol_;
  std::uint64_t traceMaxBytes_;
  int64_t nopMs_;          // nop= in milliseconds; 0: no keepalive NOPs
  int64_t lastActivity_;   // when a byte last went to or came from the host (monotonic ms)
  std::string tracePath_;  // where the trace goes when it is on; empty until first known
  FileTransfer* transfer_ = nullptr;  // the IND$FILE transfer attached, not owned
  TextTable textTable_;
  ScreenImage image_;
  std::vector<uint8_t> outgoing_;
  bool threadSending_ = false;    // the connection thread is sending bytes taken from outgoing_
  bool upgrading_ = false;        // START_TLS under way: every write waits for the thread
  std::vector<Waiter*> waiting_;  // the conditions of the waits under way
  bool stopping_ = false;
  std::unique_ptr<Connection> connection_;
  std::unique_ptr<Trace> trace_;
  platform::Waker wake_;
  std::thread thread_;
};

namespace {

// The trace file the options ask for: trace=, else $TALVOR_TRACE; empty for none.
std::string tracePath(const SessionOptions& options) {
  if (!options.traceFile.empty()) return options.traceFile;
  const char* env = std::getenv("TALVOR_TRACE");
  return env != nullptr ? env : "";
}

std::unique_ptr<Trace> openTrace(const SessionOptions& options, std::string* error, bool* failed) {
  *failed = false;
  std::string path = tracePath(options);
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
  return std::unique_ptr<Session>(new Session(
      std::make_unique<Impl>(target, options, std::move(c), std::move(trace), tracePath(options))));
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
  return std::unique_ptr<Session>(new Session(std::make_unique<Impl>(
      Target{}, options, Connection::adopt(fd), std::move(trace), tracePath(options))));
}

Snapshot Session::snapshot() const {
  return impl_->snapshot();
}

bool Session::setTracing(bool on, const std::string& fallbackPath, std::string* error) {
  return impl_->setTracing(on, fallbackPath, error);
}

ImageHeader Session::header() const {
  return impl_->header();
}

ImageHeader Session::copyText(uint16_t from, std::span<char> out) const {
  return impl_->copyText(from, out);
}

WaitResult Session::waitUntilUnlocked(std::chrono::milliseconds timeout) {
  return impl_->waitFor([](const ImageHeader& h) { return h.lock == Lock::None; }, timeout);
}

WaitResult Session::waitForUpdate(uint64_t screenSeen, uint64_t oiaSeen,
                                  std::chrono::milliseconds timeout) {
  return impl_->waitFor(
      [=](const ImageHeader& h) { return h.screenUpdates > screenSeen || h.oiaUpdates > oiaSeen; },
      timeout);
}

WaitResult Session::waitForState(const std::function<bool(const ImageHeader&)>& condition,
                                 std::chrono::milliseconds timeout) {
  return impl_->waitFor(condition, timeout);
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

void Session::setChangeListener(ChangeListener* listener) {
  impl_->listener_.store(listener, std::memory_order_release);
}

}  // namespace tn3270
