// A session the agent holds (talvor-term A): the screen comes from the agent's shared region,
// keys go to the agent, and the status line names the programs attached. The terminal's
// title is the window name a program set, else the session's own name; the status line
// names the session by the switch name a program set, else by its long name.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/poll_wait.h"
#include "sessions/agent_client.h"
#include "term/session_port.h"

namespace term {

struct AttachRequest {
  char session = 'A';
  std::string longName;    // for the status line
  std::string definition;  // the table line, as every client sends it
  std::string directory;   // the table's directory
  bool readOnly = false;
};

// The status line's text for a shared session: "A DEMO | talvor[4123] WRITE_SUPER RESERVE",
// after the letter the name (the long name, or the switch name a program set). Terminals are
// counted, not listed, except the one that has taken the session over: "A DEMO | TAKEN OVER by
// talvor-term[77] | ...", or "TAKEN OVER here" when its pid is ownPid.
std::string describeShared(char session, const std::string& name, const agent::Listing& listing,
                           uint32_t ownPid);

// The programs attached to the session, by name and pid: "talvor[4123], rexx[4200]".
std::string programsOn(char session, const agent::Listing& listing);

class AgentPort : public SessionPort {
 public:
  // Connects to the agent (starting it when none runs) and attaches; the agent opens the
  // session when it does not hold it. Nothing, with a reason, on failure.
  static std::unique_ptr<AgentPort> attach(const AttachRequest& request, std::string* error);
  ~AgentPort() override;

  PortState state() override;
  int changeFd() const override { return changed_.fd(); }
  void drainChanges() override { changed_.drain(); }
  // The link to the agent, until the session has ended here.
  int hangUpFd() const override { return ended_ ? -1 : client_->fd(); }
  tn3270::InputStatus press(tn3270::Key key) override;
  tn3270::InputStatus type(std::string_view text) override;
  bool readOnly() const override { return request_.readOnly; }
  // From the state last read, and the agent's listing, asked for again only when the region
  // says the session's clients have changed since.
  std::string describe() override;
  std::string programsUsing() override;
  void leave() override;
  bool closeSession(std::string* why) override;
  bool takeOver(bool held, std::string* why) override;
  // Attaches again on a link of its own (the agent, started again when it has gone, opens
  // the session when it is not open), then lets the old link go.
  bool reopen(std::string* why) override;
  bool endedOnPurpose() override;

 private:
  AgentPort(AttachRequest request, sessions::AgentAttachment attached);
  // Starts the region watcher on a new attachment; stopWatching() ends it.
  void startWatching();
  void stopWatching();
  tn3270::InputStatus send(const agent::Message& message);
  void watch();
  // The region's state into last_; once the agent has gone (its link closed, or it died in the
  // middle of a publish), or the terminal has detached, the last screen stays, disconnected,
  // with the reason.
  void readRegion();
  void showEnded(const std::string& reason);
  // The agent's listing as of the state last read; nullptr when the agent cannot be asked.
  const agent::Listing* listing();

  AttachRequest request_;
  std::unique_ptr<sessions::AgentClient> client_;
  std::unique_ptr<agent::RegionReader> region_;
  agent::RegionState last_;
  bool ended_ = false;
  platform::Waker changed_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> watching_{false};
  std::thread watcher_;
  agent::Listing listing_;
  std::optional<uint32_t> listedAt_;  // the region's client changes the listing is of
  bool left_ = false;
  uint64_t alarmsAtAttach_ = 0;
  bool takenHere_ = false;
};

}  // namespace term
