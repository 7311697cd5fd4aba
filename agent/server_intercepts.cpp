// The key intercept and the close intercept: what the people at a session's terminals do that
// the session's programs take over. One program intercepts a session's keys; the keys its
// terminals type go to that program's queue (all of them, or the AID keys only) instead of the
// host. Any number of programs intercept the close; while one does, a terminal's close key
// closes nothing, and the request is counted in the region for their QUERY_CLOSE_INTERCEPT.
#include <variant>

#include "agent/server.h"

namespace agent {

bool Server::interceptKeys(ClientState& client, const InterceptKeys& request) {
  if (client.session == 0) {
    return answer(client, Answer{Status::BadRequest, "no session is attached"});
  }
  if (request.queueBytes < kMinKeyQueueBytes) {
    return answer(client, Answer{Status::BadRequest,
                                 "a key queue needs " + std::to_string(kMinKeyQueueBytes) +
                                     " bytes at least, not " + std::to_string(request.queueBytes)});
  }
  const char session = client.session;
  auto held = interceptHolder_.find(session);
  if (held != interceptHolder_.end() && held->second != client.fd) {
    return answer(client, Answer{Status::Busy, holderName(held->second) + " intercepts the keys"});
  }
  interceptHolder_[session] = client.fd;
  // Intercepting the keys ends the program's RESERVE.
  auto reserved = reserveHolder_.find(session);
  if (reserved != reserveHolder_.end() && reserved->second == client.fd) {
    reserveHolder_.erase(reserved);
  }
  operators_[session].keys.emplace(request.allKeys, request.queueBytes);
  publishHolders(session);
  return answer(client, Answer{});
}

bool Server::nextKey(ClientState& client) {
  auto held = interceptHolder_.find(client.session);
  auto op = operators_.find(client.session);
  if (held == interceptHolder_.end() || held->second != client.fd || op == operators_.end() ||
      !op->second.keys) {
    return answer(client, InterceptedKey{KeyResult::NotIntercepting});
  }
  return answer(client, op->second.keys->take());
}

bool Server::postIntercept(ClientState& client, const PostIntercept& request) {
  auto held = interceptHolder_.find(client.session);
  if (held == interceptHolder_.end() || held->second != client.fd) {
    return answer(client, Answer{Status::BadRequest, "this program intercepts no keys"});
  }
  if (!request.accepted) {
    ++operators_[client.session].rejects;
    publishHolders(client.session);
  }
  return answer(client, Answer{});
}

bool Server::watchClose(ClientState& client, const WatchClose& request) {
  if (client.session == 0) {
    return answer(client, Answer{Status::BadRequest, "no session is attached"});
  }
  std::set<int>& watchers = operators_[client.session].closeWatchers;
  if (request.held) {
    watchers.insert(client.fd);
  } else {
    watchers.erase(client.fd);
  }
  publishHolders(client.session);  // the terminals show who holds the close
  return answer(client, Answer{});
}

bool Server::divertKey(const ClientState& client, const Message& request) {
  if (client.hello.role != Role::Terminal) return false;
  auto op = operators_.find(client.session);
  if (op == operators_.end() || !op->second.keys) return false;
  KeyQueue& queue = *op->second.keys;
  bool taken = false;
  if (const Press* p = std::get_if<Press>(&request)) {
    taken = queue.offerKey(p->key);
  } else if (const Type* t = std::get_if<Type>(&request)) {
    for (char c : t->text) taken = queue.offerCharacter(static_cast<std::uint8_t>(c));
  }
  // A publish wakes the program waiting in GET_KEY.
  if (taken) publishHolders(client.session);
  return taken;
}

std::string Server::closeHeld(const ClientState& client, char session) {
  if (client.hello.role != Role::Terminal) return {};
  auto op = operators_.find(session);
  if (op == operators_.end() || op->second.closeWatchers.empty()) return {};
  std::string who;
  for (int fd : op->second.closeWatchers) who += (who.empty() ? "" : ", ") + holderName(fd);
  ++op->second.closeRequests;
  publishHolders(session);
  return who + (op->second.closeWatchers.size() > 1 ? " intercept" : " intercepts") + " the close";
}

void Server::releaseIntercepts(const ClientState& client) {
  for (auto& [session, op] : operators_) {
    op.closeWatchers.erase(client.fd);
    if (!interceptHolder_.contains(session)) op.keys.reset();
  }
}

}  // namespace agent
