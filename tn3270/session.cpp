#include "tn3270/session.h"

#include <atomic>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/event_set.h"
#include "platform/poll_wait.h"
#include "platform/socket_io.h"
#include "tn3270/client_protocol.h"
#include "tn3270/connection.h"
#include "tn3270/dbcs_pc_encoding.h"
#include "tn3270/socket_turns.h"
#include "tn3270/trace.h"

namespace tn3270 {

// The session's state lives here, guarded by one mutex: the protocol core, the bytes waiting
// to go to the host, and the screen image kept up to date after every change of the screen
// (copies and searches read it; a snapshot is taken from the protocol core when asked for).
// The socket is read under the lock into the session's one read buffer, by one reader at a
// time: the connection thread, or on a plain TCP connection a caller that waits (the host's
// answer then wakes that caller itself, not the connection thread, which would have to wake
// it in turn). On a plain TCP connection the application's calls send their bytes themselves
// when nothing else is on its way, else they queue them and wake the thread. Each wait's
// condition is checked by whoever makes a change, under the lock; the waiters are woken, after
// the lock is released, only when one of them holds or the connection is down.
class Session::Impl {
 public:
  Impl(const Target& target, const SessionOptions& options, std::unique_ptr<Connection> connection,
       std::unique_ptr<Trace> trace, std::string tracePath,
       std::unique_ptr<platform::EventSet> events, std::unique_ptr<WireTap> tap)
      : target_(target),
        options_(options),
        protocol_(options),
        traceMaxBytes_(options.traceMaxBytes),
        ownThread_(options.ownThread),
        nopMs_(std::chrono::milliseconds(options.nopInterval).count()),
        lastActivity_(platform::monotonicMs()),
        tracePath_(std::move(tracePath)),
        connection_(std::move(connection)),
        trace_(std::move(trace)),
        events_(std::move(events)),
        tap_(std::move(tap)) {
    protocol_.setTrace(trace_.get());
    protocol_.setWireTap(tap_.get());
    protocol_.connected(connection_->isTls());
    textTable_ = textTable(*protocol_.terminal().codePage);
    sizeReadBufferLocked();
    refreshImage(true);
    events_->watch(wake_.fd(), true, false);
    if (ownThread_) thread_ = std::thread([this] { run(); });
  }

  ~Impl() { stop(Session::kClosedByApplication); }

  int eventFd() const { return events_->fd(); }

  void stop(const std::string& reason) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (turns_.stop()) readerWake_.ring();
      // A driving loop's turn under way on another thread ends first; it takes no other.
      serviced_.wait(lock, [this] { return !servicing_; });
    }
    wake_.ring();
    if (thread_.joinable()) thread_.join();
    Wake wake;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (tap_ && !downLocked()) tap_->closed(WireTap::Closer::Terminal);
      protocol_.disconnected(reason);
      refreshImage(true);
      dropConnectionLocked(lock);
      wake = worthWakingLocked();
    }
    changed(wake);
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
    sizeReadBufferLocked();
    return true;
  }
  void detachTransfer() {
    std::lock_guard<std::mutex> lock(mutex_);
    transfer_ = nullptr;
    protocol_.setTransfer(nullptr);
    sizeReadBufferLocked();
  }
  void cancelTransfer() {
    transferCall([](FileTransfer& t) { t.cancel(); });
  }
  void resumeTransfer() {
    transferCall([](FileTransfer&) {});
  }

  // Runs the call on the transfer under the lock, then sends the answer the transfer may
  // have held (and lets its file work on after it, as after any answer).
  template <typename Call>
  void transferCall(Call call) {
    std::vector<uint8_t> out;
    bool queued = false;
    Wake wake;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (transfer_ == nullptr) return;
      call(*transfer_);
      if (dft::Bytes answer = transfer_->resume(); !answer.empty()) {
        protocol_.sendTransferAnswer(answer, out);
        queued = !sendNowLocked(out);
        transfer_->fileWork();
      }
      wake = worthWakingLocked();
    }
    changed(wake);
    if (queued) wake_.ring();
  }

  // Runs one input call under the lock and sends whatever it wants sent.
  template <typename Call>
  InputStatus input(Call call) {
    std::vector<uint8_t> out;
    InputStatus status;
    bool queued = false;
    Wake wake;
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
    h.insertMode = protocol_.oia().insertMode;
    if (screenChanged) {
      renderText(protocol_.terminal().screen, textTable_, image_);
      if (const DoubleByteSet* set = protocol_.terminal().codePage->doubleByteSet()) {
        renderDoubleBytes(protocol_.terminal().screen, *set, image_);
      }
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

  // Whom a change must wake, outside the lock.
  struct Wake {
    bool waiters = false;  // those asleep on the condition variable
    bool reader = false;   // the caller reading the socket, asleep on it
  };

  // What one read of the socket came to, and what the connection thread must do about it.
  struct Read {
    platform::IoStatus status = platform::IoStatus::WouldBlock;
    Wake wake;
    bool tlsDue = false;  // START_TLS agreed: the thread runs the handshake
    std::string failure;  // the connection cannot go on
    std::string lost;     // why the socket failed
  };

  bool downLocked() const { return image_.header.connection == ConnectionState::Disconnected; }

  // The read buffer holds one record of what the session expects: a screen's write, or while
  // a transfer runs one of its records (the DFT buffer, and its Telnet framing). A longer
  // record takes more than one read. Not cleared: a read writes what it returns.
  void sizeReadBufferLocked() {
    const size_t want = transfer_ != nullptr
                            ? std::max<size_t>(kRecordBytes, options_.dftBufferSize + kFramingBytes)
                            : kRecordBytes;
    if (want == readSize_) return;
    readBuffer_ = std::make_unique_for_overwrite<uint8_t[]>(want);
    readSize_ = want;
  }
  std::span<uint8_t> readBufferLocked() { return {readBuffer_.get(), readSize_}; }

  WaitResult waitLocked(std::unique_lock<std::mutex>& lock, Waiter& w,
                        std::chrono::steady_clock::time_point deadline) {
    auto holds = [&] { return w.satisfied || w.holds(); };
    while (true) {
      if (holds()) return WaitResult::Satisfied;
      if (downLocked()) return WaitResult::Disconnected;
      if (turns_.callerMayRead(plainUpLocked())) {
        if (std::optional<WaitResult> r = readHere(lock, w, deadline)) return *r;
        continue;
      }
      if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
        if (holds()) return WaitResult::Satisfied;
        return downLocked() ? WaitResult::Disconnected : WaitResult::TimedOut;
      }
    }
  }

  // A plain TCP connection that is up: one a waiting caller may read, as turns_ allows.
  bool plainUpLocked() const { return connection_ && !connection_->isTls() && !downLocked(); }

  // The calling thread reads and applies the host's records itself while it waits, as the
  // connection thread would, and sends the answers at once. The connection thread stops
  // watching the socket meanwhile (it still sends what is queued and keeps the NOPs going).
  // What only the connection thread can act on (the host's end, START_TLS, a failure) goes
  // back to it. Returns the wait's result; nothing when the socket went back to the thread
  // before the condition held, and the caller waits on as the others do.
  std::optional<WaitResult> readHere(std::unique_lock<std::mutex>& lock, Waiter& w,
                                     std::chrono::steady_clock::time_point deadline) {
    turns_.take(&w);
    watchLocked();
    const int fd = connection_->fd();
    std::optional<WaitResult> result;
    bool handedBack = false;
    // A read that did not fill the buffer has emptied the socket: the next step waits.
    bool drained = false;
    while (true) {
      const std::span<uint8_t> buffer = readBufferLocked();
      platform::IoResult r = drained ? platform::IoResult(platform::IoStatus::WouldBlock)
                                     : platform::readSome(fd, buffer);
      drained = r.status == platform::IoStatus::Done && r.count < buffer.size();
      if (r.status == platform::IoStatus::Done) {
        std::vector<uint8_t>& out = readerOut_;
        out.clear();
        Read got = applyLocked(buffer.first(r.count), out);
        bool queued = !out.empty() && !sendNowLocked(out);
        if (transfer_ != nullptr) transfer_->fileWork();
        got.wake.reader = false;  // that is this thread
        if (!got.failure.empty() || got.tlsDue) {
          Read back = got;
          back.wake = {};  // woken here
          turns_.handBack(std::move(back));
          handedBack = true;
        }
        lock.unlock();
        changed(got.wake);
        if (queued) wake_.ring();
        lock.lock();
        if (handedBack) break;
      } else if (r.status == platform::IoStatus::WouldBlock) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline -
                                                                 std::chrono::steady_clock::now());
        if (left.count() <= 0) {
          result = WaitResult::TimedOut;
          break;
        }
        // A transfer's host asks for the next record as soon as it has the last answer.
        const bool transferring = transfer_ != nullptr;
        const std::chrono::microseconds spin =
            transferring ? turns_.transferSpin(kTransferSpin) : kNoSpin;
        const auto asleep = std::chrono::steady_clock::now();
        lock.unlock();
        platform::PollEntry entries[2] = {{fd, true, false}, {readerWake_.fd(), true, false}};
        platform::pollWaitSpinning(entries, spin,
                                   int(std::min<int64_t>(left.count(), kLongestPollMs)));
        if (entries[1].readable) readerWake_.drain();
        lock.lock();
        // The next wait spins when this one would have been over within the spin.
        if (transferring)
          turns_.noteTransferSleep(std::chrono::steady_clock::now() - asleep, kTransferSpin);
      } else {
        Read got;
        got.status = r.status;
        if (r.status == platform::IoStatus::Failed) got.lost = std::strerror(r.error.number);
        turns_.handBack(std::move(got));
        handedBack = true;
        break;
      }
      if (w.satisfied || w.holds()) {
        result = WaitResult::Satisfied;
        break;
      }
      if (downLocked()) {
        result = WaitResult::Disconnected;
        break;
      }
      if (!turns_.readerMayGoOn(plainUpLocked())) break;
      if (std::chrono::steady_clock::now() >= deadline) {
        result = WaitResult::TimedOut;
        break;
      }
    }
    turns_.release();
    watchLocked();
    if (handedBack) wake_.ring();
    return result;
  }

  // Applies bytes read from the host: answers go to out, the image follows, and the waits
  // whose conditions now hold are marked.
  Read applyLocked(std::span<const uint8_t> bytes, std::vector<uint8_t>& out) {
    Read got;
    got.status = platform::IoStatus::Done;
    lastActivity_ = platform::monotonicMs();
    uint64_t screenBefore = protocol_.screenUpdates();
    protocol_.receive(bytes, out);
    refreshImage(protocol_.screenUpdates() != screenBefore);
    got.tlsDue = protocol_.tlsDue();
    got.failure = protocol_.failure();
    turns_.setUpgrading(got.tlsDue);
    got.wake = worthWakingLocked();
    return got;
  }

  // Watches the socket for the connection thread, unless a caller reads it: for reading, or
  // for writing when TLS needs that first.
  void watchLocked() {
    Watch want;
    if (connection_ && turns_.reader() == nullptr) {
      want = {connection_->fd(), !connection_->wantsWrite(), connection_->wantsWrite()};
    }
    if (want.fd == watched_.fd && want.read == watched_.read && want.write == watched_.write)
      return;
    if (watched_.fd >= 0 && watched_.fd != want.fd) events_->watch(watched_.fd, false, false);
    if (want.fd >= 0) events_->watch(want.fd, want.read, want.write);
    watched_ = want;
  }

  // Takes the connection away (closing it), once a caller reading it has let go.
  void dropConnectionLocked(std::unique_lock<std::mutex>& lock) {
    turns_.drop(lock, [this] { readerWake_.ring(); });
    if (watched_.fd >= 0) events_->watch(watched_.fd, false, false);
    watched_ = {};
    connection_.reset();
  }

  // Marks the waits whose condition holds now; they are woken, and so is the reading caller
  // when its own holds or the connection is down.
  Wake worthWakingLocked() {
    Wake wake;
    const bool down = downLocked();
    wake.waiters = down;
    for (Waiter* w : waiting_) {
      if (!w->satisfied && w->holds()) w->satisfied = true;
      wake.waiters = wake.waiters || w->satisfied;
    }
    const Waiter* reader = turns_.reader();
    wake.reader = reader != nullptr && (down || reader->satisfied);
    return wake;
  }

  // Writes the bytes to a plain TCP socket at once when nothing else is queued or being
  // sent, so that they keep their order; what does not go at once is queued for the
  // connection thread (false: it must be woken). A TLS connection is written by the
  // connection thread only: one TLS object must not be used by two threads at once.
  bool sendNowLocked(std::span<const uint8_t> bytes) {
    size_t done = 0;
    if (connection_ && turns_.callerMayWrite(!connection_->isTls(), outgoing_.empty())) {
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
    Wake wake;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      protocol_.disconnected(reason);
      refreshImage(true);
      wake = worthWakingLocked();
    }
    changed(wake);
  }

  enum class Sent { All, WouldWait, Failed };
  // Sends everything: Failed when the socket fails (the session is then disconnected) or the
  // session is being closed. Without mayWait, a socket that takes no more now leaves the rest
  // in bytes (WouldWait).
  Sent sendAll(std::vector<uint8_t>& bytes, bool mayWait = true) {
    size_t done = 0;
    while (done < bytes.size()) {
      platform::IoResult r = connection_->write(std::span(bytes).subspan(done));
      if (r.status == platform::IoStatus::Done) {
        done += r.count;
        std::lock_guard<std::mutex> lock(mutex_);
        lastActivity_ = platform::monotonicMs();
      } else if (r.status == platform::IoStatus::WouldBlock && !mayWait) {
        bytes.erase(bytes.begin(), bytes.begin() + long(done));
        return Sent::WouldWait;
      } else if (r.status == platform::IoStatus::WouldBlock) {
        // A host that stops reading must not keep close() from ending this thread.
        platform::PollEntry entries[2] = {
            {connection_->fd(), !connection_->wantsWrite(), connection_->wantsWrite()},
            {wake_.fd(), true, false}};
        platform::pollWait(entries, -1);
        if (entries[1].readable) {
          wake_.drain();
          std::lock_guard<std::mutex> lock(mutex_);
          if (turns_.stopping()) return Sent::Failed;
        }
      } else {
        fail("cannot send to the host: " + connection_->lastError());
        return Sent::Failed;
      }
    }
    bytes.clear();
    return Sent::All;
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
    if (!sending.empty() && sendAll(sending) != Sent::All) return false;
    std::string error;
    bool ok = connection_->startTls(target_, options_.tls, connectDeadline_, &error);
    Wake wake;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      turns_.setUpgrading(false);
      if (ok) protocol_.tlsStarted();
      refreshImage(false);
      wake = worthWakingLocked();
    }
    changed(wake);
    if (!ok) {
      fail("START_TLS: " + error);
      hangUp();
    }
    return ok;
  }

  // Closes the connection from this side, so that the host is not left waiting for answers
  // that will not come.
  void tapClosedByHost() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (tap_) tap_->closed(WireTap::Closer::Host);
  }

  void hangUp() {
    std::unique_lock<std::mutex> lock(mutex_);
    dropConnectionLocked(lock);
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
      std::unique_lock<std::mutex> lock(mutex_);
      bool again = protocol_.luRefusedByClose() && !target_.host.empty();
      if (std::string failure = protocol_.luFailure(); !failure.empty()) *reason = failure;
      if (!again) return false;
      dropConnectionLocked(lock);
      outgoing_.clear();
    }
    std::string error;
    std::unique_ptr<Connection> c = Connection::open(target_, options_, &error);
    Wake wake;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!c) {
        *reason = "cannot connect again to ask for the next LU: " + error;
        return false;
      }
      if (tap_ && !tap_->nextConnection(reason)) return false;
      connection_ = std::move(c);
      lastActivity_ = platform::monotonicMs();
      protocol_.connected(connection_->isTls());
      refreshImage(true);
      wake = worthWakingLocked();
    }
    changed(wake);
    return true;
  }

  // Reads once for the connection thread: what a caller handed back, else the socket unless
  // a caller reads it (WouldBlock then).
  Read readForThread() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::optional<Read> back = turns_.takeHandBack()) return std::move(*back);
    if (turns_.reader() != nullptr) return {};
    std::span<uint8_t> buffer = readBufferLocked();
    if (!ownThread_) buffer = buffer.first(std::min(buffer.size(), kDrivenReadBytes));
    platform::IoResult r = connection_->read(buffer);
    if (r.status == platform::IoStatus::Done) return applyLocked(buffer.first(r.count), outgoing_);
    Read got;
    got.status = r.status;
    if (r.status == platform::IoStatus::Failed) got.lost = connection_->lastError();
    return got;
  }

  void run() {
    while (true) {
      const Service due = serviceOnce();
      if (!due.driven) return;
      platform::PollEntry entries[1] = {{wake_.fd(), true, false}};
      events_->wait(entries, due.timeoutMs);
      if (entries[0].readable) wake_.drain();
    }
  }

 public:
  // One turn of a session that the caller's loop drives.
  Service service() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (ownThread_ || ended_ || turns_.stopping()) return {false, -1};
      servicing_ = true;
    }
    wake_.drain();
    const Service due = serviceOnce();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      servicing_ = false;
      ended_ = !due.driven;
    }
    serviced_.notify_all();
    return due;
  }

 private:
  // The connection's work that is due, without waiting unless the session has a thread of its
  // own: what is queued goes to the host, its records are read and applied, a NOP goes when
  // one is due. The time until it is due again; not driven once the connection's work is over,
  // or once a step that waits (sending to a host that reads nothing now, START_TLS's
  // handshake, a new connection for the next LU) took a driven session to a thread of its own.
  Service serviceOnce() {
    // A driven session's turn ends after a few reads, due again at once, so that a host that
    // floods its connection holds up none of the loop's other work.
    int reads = 0;
    while (true) {
      if (!ownThread_ && reads == kReadsPerTurn) return {true, 0};
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (turns_.stopping()) return {false, -1};
        if (sending_.empty()) sending_.swap(outgoing_);
        turns_.setThreadSending(!sending_.empty());
      }
      if (!sending_.empty()) {
        const Sent sent = sendAll(sending_, ownThread_);
        if (sent == Sent::Failed) return {false, -1};
        if (sent == Sent::WouldWait) return handOver({});
        std::lock_guard<std::mutex> lock(mutex_);
        turns_.setThreadSending(false);
        if (transfer_ != nullptr) transfer_->fileWork();
      }
      Read got = readForThread();
      ++reads;
      if (got.status != platform::IoStatus::WouldBlock) {
        if (!ownThread_ && waitsToActOn(got)) return handOver(std::move(got));
        if (!actOn(got)) return {false, -1};
        continue;
      }
      if (connection_->hasPending()) continue;
      int timeout;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        timeout = keepAliveLocked();
        watchLocked();
      }
      if (timeout != 0) return {true, timeout};
    }
  }

  // Whether acting on what was read may wait: START_TLS's handshake, or a connection again to
  // ask for the next LU.
  bool waitsToActOn(const Read& got) {
    if (got.status == platform::IoStatus::Done) return got.failure.empty() && got.tlsDue;
    std::lock_guard<std::mutex> lock(mutex_);
    return protocol_.luRefusedByClose() && !target_.host.empty();
  }

  // Acts on one read that was not WouldBlock; false when the connection's work is over.
  bool actOn(Read& got) {
    if (got.status == platform::IoStatus::Done) {
      changed(got.wake);
      if (!got.failure.empty()) {
        fail(got.failure);
        hangUp();
        return false;
      }
      return !got.tlsDue || startTls();
    }
    std::string reason = got.status == platform::IoStatus::Closed ? "the host closed the connection"
                                                                  : "connection lost: " + got.lost;
    if (got.status == platform::IoStatus::Closed) tapClosedByHost();
    if (reconnectForNextLu(&reason)) return true;
    fail(reason);
    return false;
  }

  // A driven session goes on in a thread of its own, first acting on what was read, if
  // anything, then as any session's thread does.
  Service handOver(std::optional<Read> got) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ownThread_ = true;
    }
    thread_ = std::thread([this, got = std::move(got)]() mutable {
      if (!got || actOn(*got)) run();
    });
    return {false, -1};
  }

  // Wakes whom the change concerns, and tells the listener, outside the lock.
  void changed(Wake wake) {
    if (wake.waiters) changed_.notify_all();
    if (wake.reader) readerWake_.ring();
    if (ChangeListener* l = listener_.load(std::memory_order_acquire)) l->sessionChanged();
  }

 public:
  std::atomic<ChangeListener*> listener_{nullptr};

 private:
  static constexpr size_t kRecordBytes = 16384;
  // A driven session's turn reads at most this much from the host, so that one that floods
  // its connection keeps the loop's clients waiting no longer than it takes to apply a screen.
  static constexpr int kReadsPerTurn = 1;
  static constexpr size_t kDrivenReadBytes = 4096;
  // A transfer record's Telnet framing: the TN3270E header, IAC EOR and a share of doubled IACs.
  static constexpr size_t kFramingBytes = 512;
  // A reading caller's longest sleep on the socket at once; a longer wait sleeps again.
  static constexpr int64_t kLongestPollMs = 60000;
  // How long a reading caller looks at the socket before it sleeps while a transfer runs.
  // Records go back and forth in lock-step, and a near host's next one comes within a few
  // microseconds, sooner than a sleeping thread is woken: spinning briefly for it halves a
  // transfer's time on loopback. A far host's answers take longer than the spin, and the
  // reader stops spinning for them (SocketTurns::transferSpin) rather than spend the CPU in
  // vain.
  static constexpr std::chrono::microseconds kTransferSpin{50};
  static constexpr std::chrono::microseconds kNoSpin{0};

  // What the connection thread's event set watches the socket for.
  struct Watch {
    int fd = -1;
    bool read = false;
    bool write = false;
  };

  Target target_;  // for the checks of a START_TLS upgrade
  SessionOptions options_;
  // The connect time-out bounds a START_TLS handshake too, counted from the session's start.
  std::chrono::steady_clock::time_point connectDeadline_ =
      std::chrono::steady_clock::now() + options_.connectTimeout;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  ClientProtocol protocol_;
  std::uint64_t traceMaxBytes_;
  // A thread of its own runs the connection; else the caller's loop does, through service().
  // Set before any thread of its own starts.
  bool ownThread_;
  bool ended_ = false;      // a driven session's connection work is over
  bool servicing_ = false;  // a driving loop's turn is under way (service())
  std::condition_variable serviced_;
  // What the connection's work sends now, taken from outgoing_ and sent before anything later.
  std::vector<uint8_t> sending_;
  int64_t nopMs_;          // nop= in milliseconds; 0: no keepalive NOPs
  int64_t lastActivity_;   // when a byte last went to or came from the host (monotonic ms)
  std::string tracePath_;  // where the trace goes when it is on; empty until first known
  FileTransfer* transfer_ = nullptr;  // the IND$FILE transfer attached, not owned
  TextTable textTable_;
  ScreenImage image_;
  std::vector<uint8_t> outgoing_;
  std::vector<Waiter*> waiting_;  // the conditions of the waits under way
  // Who reads and writes the socket: the connection thread, or the caller of a wait.
  SocketTurns<Waiter, Read> turns_;
  // What the socket is read into, by the reading caller or the connection thread, under the
  // lock; sized by sizeReadBufferLocked().
  std::unique_ptr<uint8_t[]> readBuffer_;
  size_t readSize_ = 0;
  std::vector<uint8_t> readerOut_;  // the answers to what the reading caller read
  std::unique_ptr<Connection> connection_;
  std::unique_ptr<Trace> trace_;
  std::unique_ptr<platform::EventSet> events_;  // what the connection thread waits on
  std::unique_ptr<WireTap> tap_;                // record=: the session's recording
  Watch watched_;
  platform::Waker wake_;        // wakes the connection thread
  platform::Waker readerWake_;  // wakes the reading caller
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

// The recording the options ask for (record=); *failed when it cannot be opened.
std::unique_ptr<WireTap> openRecording(const SessionOptions& options, std::string* error,
                                       bool* failed) {
  *failed = false;
  if (options.recordFile.empty()) return nullptr;
  std::unique_ptr<WireTap> tap;
  if (options.openRecorder == nullptr) {
    *error = "this program cannot record sessions (record=" + options.recordFile + ")";
  } else {
    tap = options.openRecorder(options.recordFile, error);
  }
  *failed = tap == nullptr;
  return tap;
}

// The set the connection thread waits on; nullptr and the reason when there is none.
std::unique_ptr<platform::EventSet> eventSet(std::string* error) {
  auto events = std::make_unique<platform::EventSet>();
  if (events->ok()) return events;
  *error = "cannot wait for the connection: " + events->error().text();
  return nullptr;
}

}  // namespace

Session::Session(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Session::~Session() = default;

std::unique_ptr<Session> Session::open(const Target& target, const SessionOptions& options,
                                       std::string* error) {
  bool traceFailed;
  std::unique_ptr<Trace> trace = openTrace(options, error, &traceFailed);
  if (traceFailed) return nullptr;
  std::unique_ptr<platform::EventSet> events = eventSet(error);
  if (!events) return nullptr;
  std::unique_ptr<Connection> c = Connection::open(target, options, error);
  if (!c) return nullptr;
  std::unique_ptr<WireTap> tap = openRecording(options, error, &traceFailed);
  if (traceFailed) return nullptr;
  if (trace) trace->note("session to " + target.host + " port " + std::to_string(target.port));
  return std::unique_ptr<Session>(
      new Session(std::make_unique<Impl>(target, options, std::move(c), std::move(trace),
                                         tracePath(options), std::move(events), std::move(tap))));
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
  std::unique_ptr<platform::EventSet> events = eventSet(error);
  std::unique_ptr<WireTap> tap = events ? openRecording(options, error, &traceFailed) : nullptr;
  if (!events || traceFailed) {
    platform::closeFd(fd);
    return nullptr;
  }
  if (trace)
    trace->note("session on a connection handed over by the program (fd " + std::to_string(fd) +
                ")");
  return std::unique_ptr<Session>(
      new Session(std::make_unique<Impl>(Target{}, options, Connection::adopt(fd), std::move(trace),
                                         tracePath(options), std::move(events), std::move(tap))));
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
void Session::resumeTransfer() {
  impl_->resumeTransfer();
}

void Session::close(const std::string& reason) {
  impl_->stop(reason);
}

int Session::eventFd() const {
  return impl_->eventFd();
}

Session::Service Session::service() {
  return impl_->service();
}

void Session::setChangeListener(ChangeListener* listener) {
  impl_->listener_.store(listener, std::memory_order_release);
}

}  // namespace tn3270
