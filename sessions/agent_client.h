// A client of the session agent with one typed call per request: each answers with what the
// agent said in the form the request expects, so that no caller looks into the message
// variant. The link underneath carries one request at a time.
//
//   std::string error;
//   auto client = sessions::AgentClient::connect(hello, agent::Start::IfNone, &error);
//   sessions::Answered<agent::Listing> listing = client->list();
//   if (!listing.value) fail(listing.reply.reason);
//   sessions::Reply r = client->takeOver(true);
//   if (!r.ok()) fail(r.reason);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "sessions/link.h"
#include "sessions/protocol.h"
#include "sessions/region.h"

namespace sessions {

// What came back from the agent: the answer a request expects (or, for one answered with Ok or
// a refusal, that Answer), nothing (the agent has gone; reason says why), or another message.
enum class Heard : std::uint8_t { Answer, Nothing, Other };

struct Reply {
  Heard heard = Heard::Nothing;
  agent::Status status = agent::Status::Ok;  // when an Answer came
  std::string reason;                        // the agent's, or why nothing came
  bool ok() const { return heard == Heard::Answer && status == agent::Status::Ok; }
  bool refused(agent::Status s) const { return heard == Heard::Answer && status == s; }
};

// The answer of the kind a request expects in value; else in reply the refusal (an Answer),
// or that nothing or something else came.
template <typename T>
struct Answered {
  std::optional<T> value;
  Reply reply;
};

class AgentClient {
 public:
  // Connects and says hello, as agent::Link::connect.
  static std::unique_ptr<AgentClient> connect(const agent::Hello& hello, agent::Start start,
                                              std::string* error, bool* noAgent = nullptr);
  explicit AgentClient(std::unique_ptr<agent::Link> link) : link_(std::move(link)) {}

  // Attaches to request's session; the session's screen region, on success, goes to *region
  // (the caller owns the descriptor).
  Reply attach(const agent::Attach& request, int* region);
  Reply detach();
  Answered<agent::Listing> list();
  Reply close(char session);
  Reply stop();

  // Type, Press, MoveCursor and PutText: the input status the host's session answered.
  Answered<tn3270::InputStatus> input(const agent::Message& request);
  // A transfer run by the agent with the local file fd, for as long as it runs.
  Answered<agent::TransferDone> transfer(const agent::Transfer& request, int fd);
  // From another thread while transfer() waits: the agent tells the host to stop, and the
  // transfer's answer comes as ever. False when the agent does not take it.
  bool cancelTransfer() { return link_->send(agent::CancelTransfer{}); }

  Reply claim(agent::ClaimKind kind, bool held);
  Reply takeOver(bool held);
  Reply nameWindow(const agent::WindowName& name);
  Reply interceptKeys(bool allKeys, std::uint16_t queueBytes);
  Answered<agent::InterceptedKey> nextKey();
  Reply postIntercept(bool accepted);
  Reply watchClose(bool held);

  int fd() const { return link_->fd(); }
  std::uint32_t agentPid() const { return link_->agentPid(); }
  bool alive() const { return link_->alive(); }
  std::string goneReason() const { return link_->goneReason(); }

 private:
  template <typename T>
  Answered<T> ask(const agent::Message& request, int* fd = nullptr, int passFd = -1,
                  int waitMs = agent::Link::kAnswerWaitMs);
  Reply answer(const agent::Message& request, int* fd = nullptr);

  std::unique_ptr<agent::Link> link_;
};

// A session the agent holds, attached: the client that attached it and the session's region.
struct AgentAttachment {
  std::unique_ptr<AgentClient> client;
  std::unique_ptr<agent::RegionReader> region;
};

// The attach sequence of every client: attaches client to request's session and maps the
// session's region. The reply says why it failed (Refused: the sharing rules forbid it).
Reply attachSession(std::unique_ptr<AgentClient> client, const agent::Attach& request,
                    AgentAttachment* attached);

}  // namespace sessions
