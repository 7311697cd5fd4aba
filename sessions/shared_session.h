// A session the session agent holds, joined by this program: reads come from the agent's
// shared screen region without a round trip, waits sleep on its futex word, input goes over
// the agent's socket.
//
// Which sessions are shared: with TALVOR_SHARE=no in the environment none is. Else a session
// the running agent holds is joined; else one whose table line says share=yes is joined,
// starting the agent when none runs; else the session stays in the process. Without an agent
// and without share=yes this costs one failed connect.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "sessions/agent_client.h"
#include "sessions/host_session.h"
#include "sessions/session_table.h"

namespace sessions {

// How long a write waits for a person who has taken the session over to hand back.
inline constexpr std::chrono::milliseconds kHandBackLimit = agent::kHandBackWait;

// How input the agent refuses (a person has taken the session over, a program holds RESERVE)
// is answered: a program's waits for the hand-back, then answers as a busy keyboard; a
// terminal's answers at once as inhibited, for the person to see why.
enum class RefusedInput : std::uint8_t { WaitsForHandBack, AnswersAtOnce };

class SharedSession final : public HostSession {
 public:
  // session: attached by the request attached.
  SharedSession(sessions::AgentAttachment session, agent::Attach attached,
                std::chrono::milliseconds handBackLimit = kHandBackLimit,
                RefusedInput refused = RefusedInput::WaitsForHandBack)
      : client_(std::move(session.client)),
        region_(std::move(session.region)),
        attached_(std::move(attached)),
        readOnly_(!agent::sharingWrites(attached_.sharing)),
        handBackLimit_(handBackLimit),
        refused_(refused) {}
  ~SharedSession() override;
  agent::RegionReader& region() { return *region_; }
  // The request that attached the session, with the claim in force.
  const agent::Attach& attached() const { return attached_; }

  // A connect again: this program's claim on the session takes the sharing options given.
  // Refused when the others' options forbid them: the claim stays as it was.
  Reply reclaim(agent::Sharing sharing, const std::string& key);

  // Once the agent has gone, the session's connection has ended, and the reason says so. Every
  // function on the session starts with one of these (Application::live), so none answers
  // from the screen a dead agent left behind.
  tn3270::Snapshot snapshot() const override;
  tn3270::ImageHeader header() const override;
  tn3270::ImageHeader copyText(std::uint16_t from, std::span<char> out) const override;
  SessionStatus status() const override;
  tn3270::WaitResult waitUntil(const std::function<bool(const tn3270::Snapshot&)>& condition,
                               std::chrono::milliseconds timeout) override;
  tn3270::InputStatus type(std::string_view text) override;
  tn3270::InputStatus press(tn3270::Key key) override;
  tn3270::InputStatus moveCursor(std::uint16_t address) override;
  tn3270::InputStatus putText(std::uint16_t address, std::string_view text) override;
  tn3270::InputStatus putField(std::uint16_t address, std::string_view text) override;
  tn3270::Session* engine() override { return nullptr; }
  bool shared() const override { return true; }
  std::optional<std::uint32_t> terminals() const override;
  SharedSession* agentSession() override { return this; }

  // RESERVE and the key intercept: one program at a time holds each (Busy while another does).
  Reply claim(agent::ClaimKind kind, bool held) { return client_->claim(kind, held); }
  // A transfer run by the agent with the local file's descriptor (the caller keeps its own);
  // nothing, with a reason, when it cannot run.
  // From another thread while remoteTransfer() waits: the agent tells the host to stop.
  bool cancelRemoteTransfer() { return client_->cancelTransfer(); }
  std::optional<agent::TransferDone> remoteTransfer(const agent::Transfer& request, int fd,
                                                    std::string* error);
  // A name the program gives the session's window (or its reset), shown by the terminals.
  Reply nameWindow(const agent::WindowName& name) { return client_->nameWindow(name); }

  // The key intercept and the close intercept, held in the agent.
  Reply interceptKeys(bool allKeys, std::uint16_t queueBytes) {
    return client_->interceptKeys(allKeys, queueBytes);
  }
  // The oldest key the people at the terminals typed; nothing when the agent has gone.
  std::optional<agent::InterceptedKey> nextKey() { return client_->nextKey().value; }
  Reply postIntercept(bool accepted) { return client_->postIntercept(accepted); }
  Reply watchClose(bool held) { return client_->watchClose(held); }
  // Who holds what, and the close requests counted so far.
  agent::RegionHolders holders() const;
  bool takenOver() const override;

  // The terminal's side: the last image read (kept once the agent has gone or this client has
  // detached), a watch of the region's futex word, the take-over and the close.
  agent::RegionState view() override;
  int changeFd() override;
  void drainChanges() override {
    if (changed_) changed_->drain();
  }
  // The link to the agent, until the session has ended here.
  int hangUpFd() const override { return ended_ ? -1 : client_->fd(); }
  bool readOnly() const override { return readOnly_ || attached_.readOnly; }
  // Detaches; the last image stays, saying so.
  void leave() override;
  bool closeSession(std::string* why) override;
  bool takeOver(bool held, std::string* why) override;
  bool endedOnPurpose() override;
  // This client has detached or closed the session.
  bool left() const { return left_; }
  // This client holds the take-over.
  bool takenHere() const { return takenHere_ && last_.holders.takenOver; }
  // The agent's listing as of the image last viewed, asked for again only when the region
  // says the session's clients have changed since; nullptr once the session has ended here or
  // the agent cannot be asked.
  const agent::Listing* listing();

 private:
  tn3270::InputStatus input(const agent::Message& request);
  // Sends a write; while a person has taken the session over the agent refuses it, and it
  // goes again after the hand-back. The refusal is the answer once handBackLimit_ has passed.
  template <typename T>
  sessions::Answered<T> write(const std::function<sessions::Answered<T>()>& send);
  // False when the limit passed (or the session or the agent ended) before the hand-back.
  bool waitForHandBack(std::chrono::steady_clock::time_point deadline) const;
  // Waits until the region's state meets the condition, the session or the agent ends, or the
  // deadline passes.
  tn3270::WaitResult waitForRegion(const std::function<bool(const agent::RegionState&)>& condition,
                                   std::chrono::steady_clock::time_point deadline) const;
  // False once the agent has gone. agentAlive is cheap enough for every read: it looks at the
  // link again only when the coarse clock has moved on since its last look; lookAtAgent looks
  // now. Once gone, the agent stays gone.
  bool agentAlive() const;
  bool lookAtAgent() const;
  // A read of the region; false (the agent gone) when the agent died in the middle of a publish.
  bool readRegion(agent::RegionState* state) const;
  // The region's status words, or those of a session whose agent has gone.
  agent::RegionStatus regionStatus() const;
  // The state of a session whose agent has gone: disconnected, with the reason.
  tn3270::Snapshot lost() const;
  // The image kept from here on: disconnected, with the reason.
  void showEnded(const std::string& reason);
  // Rings changed_ at every publish of the agent until stopping_.
  void watch();

  std::unique_ptr<sessions::AgentClient> client_;
  std::unique_ptr<agent::RegionReader> region_;
  agent::Attach attached_;  // with the claim in force
  bool readOnly_;
  std::chrono::milliseconds handBackLimit_;
  RefusedInput refused_;
  // The calls are serialised by the program: plain words do.
  mutable bool gone_ = false;
  mutable std::int64_t lookedAt_ = -1;  // coarseMonotonicMs at the last look at the link
  // The terminal's side, from one thread (the watcher aside).
  agent::RegionState last_;
  bool ended_ = false;  // the session has ended here: last_ stays as it is
  bool left_ = false;   // detached or closed from here
  bool takenHere_ = false;
  agent::Listing listing_;
  std::optional<std::uint32_t> listedAt_;     // the region's client changes the listing is of
  std::unique_ptr<platform::Waker> changed_;  // from the first changeFd()
  std::atomic<bool> stopping_{false};
  std::atomic<bool> watching_{false};
  std::thread watcher_;
};

// How a join ended: joined (session set), left in the process (neither set), refused by the
// sharing options, or failed with the reason.
struct Joined {
  std::unique_ptr<SharedSession> session;
  bool refused = false;
  std::string failure;
};

// Joins the session in the agent when it is to be shared, as a program with the sharing options
// and KEY$ key given.
Joined joinShared(const SessionEntry& entry, const agent::Hello& hello, agent::Sharing sharing,
                  const std::string& key);

// Attaches a terminal to request's session, starting the agent when none runs (the agent opens
// the session when it does not hold it); its refused keys answer at once. Nothing, with a
// reason, on failure.
std::unique_ptr<SharedSession> attachTerminal(const agent::Attach& request, std::string* error);

}  // namespace sessions
