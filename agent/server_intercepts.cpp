// The key intercept and the close intercept: what the people at a session's terminals do that
// the session's programs take over. One program intercepts a session's keys; the keys its
// terminals type go to that program's queue (all of them, or the AID keys only) instead of the
// host. Any number of programs intercept the close; while one does, a terminal's close key
// closes nothing, and the request is counted in the region for their QUERY_CLOSE_INTERCEPT.
// The rules are SessionState's; here they meet the clients and the region.

#include "agent/server.h"

namespace agent {

bool Server::interceptKeys(ClientState& client, const InterceptKeys& request) {
  auto found = client.session == 0 ? sessions_.end() : sessions_.find(client.session);
  if (found == sessions_.end()) {
    return answer(client, Answer{Status::BadRequest, "no session is attached"});
  }
  const Answer answered = found->second.state.interceptKeys(client.party(), request);
  if (answered.status == Status::Ok) publishHolders(client.session);
  return answer(client, answered);
}

bool Server::nextKey(ClientState& client) {
  auto found = sessions_.find(client.session);
  if (found == sessions_.end()) return answer(client, InterceptedKey{KeyResult::NotIntercepting});
  return answer(client, found->second.state.nextKey(client.party()));
}

bool Server::postIntercept(ClientState& client, const PostIntercept& request) {
  auto found = sessions_.find(client.session);
  if (found == sessions_.end()) {
    return answer(client, Answer{Status::BadRequest, "this program intercepts no keys"});
  }
  const Answer answered = found->second.state.postIntercept(client.party(), request.accepted);
  if (answered.status == Status::Ok && !request.accepted) publishHolders(client.session);
  return answer(client, answered);
}

bool Server::watchClose(ClientState& client, const WatchClose& request) {
  auto found = client.session == 0 ? sessions_.end() : sessions_.find(client.session);
  if (found == sessions_.end()) {
    return answer(client, Answer{Status::BadRequest, "no session is attached"});
  }
  found->second.state.watchClose(client.party(), request.held);
  publishHolders(client.session);  // the terminals show who holds the close
  return answer(client, Answer{});
}

bool Server::divertKey(const ClientState& client, const Message& request) {
  auto found = sessions_.find(client.session);
  if (found == sessions_.end() || !found->second.state.divertKey(client.party(), request)) {
    return false;
  }
  // A publish wakes the program waiting in GET_KEY.
  publishHolders(client.session);
  return true;
}

}  // namespace agent
