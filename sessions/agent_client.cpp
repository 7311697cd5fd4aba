#include "sessions/agent_client.h"

#include <type_traits>
#include <variant>

#include "platform/socket_io.h"

namespace sessions {
namespace {

Reply nothing(std::string reason) {
  return {Heard::Nothing, agent::Status::Ok, std::move(reason)};
}

}  // namespace

std::unique_ptr<AgentClient> AgentClient::connect(const agent::Hello& hello, agent::Start start,
                                                  std::string* error, bool* noAgent) {
  std::unique_ptr<agent::Link> link = agent::Link::connect(hello, start, error, noAgent);
  if (!link) return nullptr;
  return std::make_unique<AgentClient>(std::move(link));
}

// The one place an answer is looked into: the kind the request expects, an Answer (a refusal,
// or Ok for requests answered so), or something else.
template <typename T>
Answered<T> AgentClient::ask(const agent::Message& request, int* fd, int passFd, int waitMs) {
  std::string error;
  std::optional<agent::Message> message = link_->request(request, &error, fd, passFd, waitMs);
  if (!message) return {std::nullopt, nothing(std::move(error))};
  return std::visit(
      [](auto&& m) -> Answered<T> {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, agent::Answer>) {
          return {std::nullopt, {Heard::Answer, m.status, std::move(m.reason)}};
        } else if constexpr (std::is_same_v<M, T>) {
          return {std::move(m), {Heard::Answer, agent::Status::Ok, {}}};
        } else {
          return {std::nullopt, {Heard::Other, agent::Status::Ok, {}}};
        }
      },
      std::move(*message));
}

// A request answered with Answer alone.
Reply AgentClient::answer(const agent::Message& request, int* fd) {
  return ask<agent::Answer>(request, fd).reply;
}

Reply AgentClient::attach(const agent::Attach& request, int* region) {
  Reply r = answer(request, region);
  if (!r.ok() && *region >= 0) {
    platform::closeFd(*region);
    *region = -1;
  }
  return r;
}

Reply AgentClient::detach() {
  return answer(agent::Detach{});
}

Answered<agent::Listing> AgentClient::list() {
  return ask<agent::Listing>(agent::List{});
}

Reply AgentClient::close(char session) {
  return answer(agent::Close{session});
}

Reply AgentClient::stop() {
  return answer(agent::Stop{});
}

Answered<tn3270::InputStatus> AgentClient::input(const agent::Message& request) {
  Answered<agent::Typed> typed = ask<agent::Typed>(request);
  if (!typed.value) return {std::nullopt, std::move(typed.reply)};
  return {typed.value->status, std::move(typed.reply)};
}

Answered<agent::TransferDone> AgentClient::transfer(const agent::Transfer& request, int fd) {
  return ask<agent::TransferDone>(request, nullptr, fd, -1);
}

Reply AgentClient::claim(agent::ClaimKind kind, bool held) {
  return answer(agent::Claim{kind, held});
}

Reply AgentClient::takeOver(bool held) {
  return answer(agent::TakeOver{held});
}

Reply AgentClient::nameWindow(const agent::WindowName& name) {
  return answer(name);
}

Reply AgentClient::interceptKeys(bool allKeys, std::uint16_t queueBytes) {
  return answer(agent::InterceptKeys{allKeys, queueBytes});
}

Answered<agent::InterceptedKey> AgentClient::nextKey() {
  return ask<agent::InterceptedKey>(agent::NextKey{});
}

Reply AgentClient::postIntercept(bool accepted) {
  return answer(agent::PostIntercept{accepted});
}

Reply AgentClient::watchClose(bool held) {
  return answer(agent::WatchClose{held});
}

Reply attachSession(std::unique_ptr<AgentClient> client, const agent::Attach& request,
                    AgentAttachment* attached) {
  int fd = -1;
  Reply r = client->attach(request, &fd);
  if (!r.ok()) return r;
  if (fd < 0) return nothing("talvor-agent sent no screen");
  auto region = std::make_unique<agent::RegionReader>();
  std::string error;
  if (!region->attach(fd, client->fd(), &error)) return nothing(std::move(error));
  *attached = {std::move(client), std::move(region)};
  return r;
}

}  // namespace sessions
