// A connected 3270 host session: the engine's whole public face for the EHLLAPI layer.
//
// A Session owns its connection and a thread that keeps it alive (or the caller's event loop
// does, through service(), for a program that holds many sessions): it reads from the host,
// answers the Telnet and TN3270E negotiation, applies every host write to the presentation
// space, answers host reads, queries and timing marks, all while the application is busy
// elsewhere. With nop= it sends a Telnet NOP whenever the connection has been quiet that
// long. With an LU list, a host that closes the connection while being asked for one LU is
// connected to again for the next. Every call below is safe from any thread; each one sees (or
// changes) one consistent state. Waits sleep until a change makes their condition hold; on a
// plain TCP connection one waiting caller at a time reads and applies the host's records
// itself meanwhile, as the session thread would (which stands aside), so that the host's
// answer wakes it without a hand-over between threads. Nothing polls.
//
//   std::string error;
//   auto s = tn3270::Session::open(*tn3270::parseTarget("tn3270://127.0.0.1:3270", &error),
//                                  tn3270::SessionOptions{}, &error);
//   if (!s) { report(error); return; }
//   if (s->waitUntilUnlocked(std::chrono::seconds(60)) != tn3270::WaitResult::Satisfied) ...
//   s->type("IBMUSER");
//   s->press(tn3270::Key::Tab);
//   s->press(tn3270::Key::Enter);           // keyboard locks until the host restores it
//   s->waitUntilUnlocked(std::chrono::seconds(60));
//   tn3270::Snapshot shot = s->snapshot();  // screen, OIA and update counters, one copy
//   char text[1920];
//   s->copyText(0, text);                   // the screen as text, without the rest
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "tn3270/codepage.h"
#include "tn3270/file_transfer.h"
#include "tn3270/keys.h"
#include "tn3270/oia.h"
#include "tn3270/screen.h"
#include "tn3270/screen_image.h"
#include "tn3270/session_options.h"
#include "tn3270/snapshot.h"

namespace tn3270 {

// Told of every change of a session's state (host writes, input, the connection), on the
// thread that made it and outside the session's lock: it may read the session (snapshot) but
// must not wait on it.
class ChangeListener {
 public:
  virtual void sessionChanged() = 0;

 protected:
  ~ChangeListener() = default;
};

enum class WaitResult : uint8_t {
  Satisfied,     // the condition holds
  TimedOut,      // the time-out passed first
  Disconnected,  // the connection ended (or was never up) before the condition held
};

class Session {
 public:
  // Connects to a host over TCP (and TLS for a tn3270s target, verifying its certificate
  // chain and host name unless options.tls.verify is false), then starts the session thread,
  // which negotiates. Blocks for at most options.connectTimeout. On failure returns nullptr
  // and puts a one-line reason in *error.
  static std::unique_ptr<Session> open(const Target& target, const SessionOptions& options,
                                       std::string* error);
  // Takes over a socket that is already connected (one end of a socketpair from the embedded
  // demo host, for instance). The session owns the descriptor from here on.
  static std::unique_ptr<Session> adopt(int fd, const SessionOptions& options, std::string* error);

  // Closes the connection and ends the thread.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Snapshot snapshot() const;
  // The screen image's state: counters, size, cursor, connection and keyboard.
  ImageHeader header() const;

  // Switches the data-stream trace on, appending to the session's trace file (the trace= of
  // its options or $TALVOR_TRACE, else fallbackPath), or off. False and the reason when the
  // file cannot be opened.
  bool setTracing(bool on, const std::string& fallbackPath, std::string* error);
  // Copies the screen image's text from a position (0-based) into out, up to its size or the
  // end of the screen, whichever comes first; returns the state it was taken with.
  ImageHeader copyText(uint16_t from, std::span<char> out) const;

  // Waits until the keyboard is unlocked (Lock::None). Returns Disconnected at once when the
  // connection is down; an operator error does not end the wait early.
  WaitResult waitUntilUnlocked(std::chrono::milliseconds timeout);
  // Waits until either update counter has moved past the given values.
  WaitResult waitForUpdate(uint64_t screenSeen, uint64_t oiaSeen,
                           std::chrono::milliseconds timeout);
  // Waits until the predicate holds; it is called with the session state locked, first at
  // once and then after every change (possibly on another thread), and must be
  // quick and must not call the session. The waiting thread is woken only when it holds, the
  // connection ends or the time-out passes.
  WaitResult waitUntil(const std::function<bool(const Snapshot&)>& condition,
                       std::chrono::milliseconds timeout);
  // The same with the screen image's state only, for conditions that need no more: nothing
  // is copied to check them.
  WaitResult waitForState(const std::function<bool(const ImageHeader&)>& condition,
                          std::chrono::milliseconds timeout);

  // Types characters (local code page bytes) at the cursor as an operator would: protection,
  // numeric fields, insert mode and autoskip apply. Stops at the first refused character
  // (which sets an operator error and returns Inhibited); characters before it stay typed.
  InputStatus type(std::string_view text);
  // Presses one key. AID keys send the screen and lock the keyboard (TerminalWait). Reset is
  // always accepted. Attn and SysReq are accepted while the host holds the keyboard.
  InputStatus press(Key key);
  // Moves the cursor (0-based address). Allowed while busy, as on a real terminal.
  InputStatus moveCursor(uint16_t address);
  // Writes text straight into the buffer from an address, without moving the cursor, and sets
  // the MDT of each field written. All or nothing: when any target position is protected or
  // an attribute nothing is written (Inhibited). Text past the end of the buffer is dropped
  // (Truncated).
  InputStatus putText(uint16_t address, std::string_view text);
  // Writes text into the field that holds the address, from its first data position (a field
  // that wraps past the end of the buffer continues at 0). Longer text is cut at the end of
  // the field (Truncated); a protected field gives Inhibited, no fields Unformatted.
  InputStatus putField(uint16_t address, std::string_view text);

  // IND$FILE transfers, one at a time: from attachTransfer() to detachTransfer() the host's
  // file-transfer structured fields go to the transfer (not owned) and its answers to the
  // host. attachTransfer() returns false when one is attached already. The transfer changes
  // under the session's lock, so a waitUntil() predicate may read it; cancelTransfer() asks it,
  // under the lock, to stop the host. The transfer's file tells resumeTransfer() when an
  // answer the transfer held for it can go (FileTransfer::resume); a cancel sends the refusal
  // of a held answer at once.
  bool attachTransfer(FileTransfer* transfer);
  void detachTransfer();
  void cancelTransfer();
  void resumeTransfer();

  // Closes the connection now; the session stays readable (Disconnected, with the reason).
  static constexpr const char* kClosedByApplication = "closed by the application";
  void close(const std::string& reason = kClosedByApplication);

  // A session opened with options.ownThread false has no connection thread: the caller's
  // event loop drives it, from one thread at a time (a close waits for a turn under way to
  // end; later turns do nothing). eventFd() becomes readable
  // when the session has work; service() does that work without waiting and says when it is
  // due again (timeoutMs, -1: only when eventFd() is readable). Once driven is false the
  // session needs no more: its connection has ended, or a step that would wait (a host that
  // reads nothing now, START_TLS, a new connection for the next LU) took it to a thread of its
  // own. The waits above work as ever meanwhile.
  struct Service {
    bool driven;
    int timeoutMs;
  };
  int eventFd() const;
  Service service();

  // One listener at a time, nullptr for none. A call already under way when it is replaced
  // may still finish; the session's end waits for it.
  void setChangeListener(ChangeListener* listener);

  class Impl;

 private:
  explicit Session(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tn3270
