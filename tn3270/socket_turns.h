// Who reads and who writes a session's socket: its connection thread, or a caller that waits.
//
// The connection thread reads the socket by default. On a plain TCP connection one waiting
// caller at a time may take it and read the host's records itself, so that the host's answer
// wakes that caller without a hand-over between threads; the thread stands aside meanwhile.
// What only the thread can act on (the host's end, START_TLS, a failure) the caller hands
// back to it, and no caller reads again until the thread has taken it. Taking the connection
// away (a drop) waits until a reading caller has let go. A caller writes the socket itself
// only while nothing else is on its way to the host. Every call is made under the session's
// lock; the drop takes that lock to wait on.
//
//   SocketTurns<Waiter, Read> turns;
//   if (turns.callerMayRead(plain)) {
//     turns.take(&waiter);
//     ... read while turns.readerMayGoOn(plain), or turns.handBack(read) and stop ...
//     turns.release();
//   }
//   turns.drop(lock, [&] { readerWake.ring(); });   // before the connection goes
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace tn3270 {

template <typename Reader, typename HandBack>
class SocketTurns {
 public:
  // A waiting caller may take the socket now: a plain connection (one TLS object must not be
  // used by two threads) that no one else reads, with nothing handed back and no START_TLS,
  // end or drop under way.
  bool callerMayRead(bool plain) const { return reader_ == nullptr && readerMayGoOn(plain); }
  // The reading caller may read on; when not, it lets go.
  bool readerMayGoOn(bool plain) const {
    return plain && !upgrading_ && !stopping_ && !dropping_ && !handBack_;
  }
  void take(Reader* reader) { reader_ = reader; }
  void release() {
    reader_ = nullptr;
    left_.notify_all();
  }
  // The caller reading the socket; null while the connection thread does.
  Reader* reader() const { return reader_; }

  // Leaves what the reading caller read to the connection thread, which takes it next.
  void handBack(HandBack got) { handBack_ = std::move(got); }
  std::optional<HandBack> takeHandBack() { return std::exchange(handBack_, std::nullopt); }

  // START_TLS agreed and until its handshake is over: the socket is the thread's alone.
  void setUpgrading(bool on) { upgrading_ = on; }
  bool upgrading() const { return upgrading_; }

  // The session ends: no caller reads or writes the socket from here on. True when a caller
  // reads it now, and must be woken to let go.
  bool stop() {
    stopping_ = true;
    return reader_ != nullptr;
  }
  bool stopping() const { return stopping_; }

  // Waits, on the session's lock, until no caller reads the socket; wakeReader wakes one that
  // does. No caller takes it meanwhile.
  template <typename Wake>
  void drop(std::unique_lock<std::mutex>& lock, Wake wakeReader) {
    dropping_ = true;
    if (reader_ != nullptr) wakeReader();
    left_.wait(lock, [this] { return reader_ == nullptr; });
    dropping_ = false;
  }

  // The connection thread is sending bytes it took from the queue.
  void setThreadSending(bool on) { threadSending_ = on; }
  // A caller may write its bytes itself: a plain connection, nothing queued before them and
  // nothing on its way from the thread, no START_TLS and no end.
  bool callerMayWrite(bool plain, bool nothingQueued) const {
    return plain && nothingQueued && !threadSending_ && !upgrading_ && !stopping_;
  }

  // While a transfer runs the reading caller spins briefly for the host's next record before
  // it sleeps, as long as the host's answers come within the spin.
  std::chrono::microseconds transferSpin(std::chrono::microseconds spin) const {
    return hostAnswersFast_ ? spin : std::chrono::microseconds(0);
  }
  void noteTransferSleep(std::chrono::steady_clock::duration slept,
                         std::chrono::microseconds spin) {
    hostAnswersFast_ = slept <= spin;
  }

 private:
  Reader* reader_ = nullptr;
  std::optional<HandBack> handBack_;
  bool upgrading_ = false;
  bool stopping_ = false;
  bool dropping_ = false;
  bool threadSending_ = false;
  bool hostAnswersFast_ = true;
  std::condition_variable left_;
};

}  // namespace tn3270
