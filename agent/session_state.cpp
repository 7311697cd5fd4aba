#include "agent/session_state.h"

#include <variant>

namespace agent {
namespace {

// Offers a terminal's input to the intercepting program's queue: whether the queue took it.
struct KeyOffer {
  KeyQueue& keys;
  bool operator()(const Press& m) const { return keys.offerKey(m.key); }
  bool operator()(const Type& m) const {
    bool taken = false;
    for (char c : m.text) taken = keys.offerCharacter(static_cast<std::uint8_t>(c));
    return taken;
  }
  // A cursor move or a text put at an address goes to the host.
  bool operator()(const auto&) const { return false; }
};

}  // namespace

std::optional<Answer> SessionState::connectRefusal(const Party& caller, const Attach& request,
                                                   std::span<const Party> others) {
  if (caller.role != Role::Program) return std::nullopt;
  for (const Party& other : others) {
    if (other.role != Role::Program) continue;
    if (!sharingAllowed(request.sharing, request.key, other.sharing, other.key)) {
      return Answer{Status::Refused, std::string("session ") + request.session + " is held by " +
                                         other.name() + " " +
                                         std::string(sharingName(other.sharing))};
    }
  }
  return std::nullopt;
}

Answer SessionState::claim(const Party& caller, const Claim& request) {
  if (request.kind == ClaimKind::KeyIntercept && request.held) {
    return Answer{Status::BadRequest, "a key intercept starts with InterceptKeys"};
  }
  std::optional<Party>& holder = request.kind == ClaimKind::Reserve        ? reserve_
                                 : request.kind == ClaimKind::KeyIntercept ? intercept_
                                                                           : psLock_;
  if (request.held) {
    if (holder && holder->id != caller.id) return Answer{Status::Busy, "another program holds it"};
    if (request.kind == ClaimKind::Reserve && takeOver_) {
      return Answer{Status::Busy, "a person has taken the session over at " + takeOver_->name()};
    }
    holder = caller;
  } else if (holds(holder, caller.id)) {
    holder.reset();
    if (request.kind == ClaimKind::KeyIntercept) keys_.reset();
  }
  return Answer{};
}

Answer SessionState::takeOver(const Party& caller, bool held) {
  if (caller.role != Role::Terminal || caller.readOnly) {
    return Answer{Status::BadRequest, "only a terminal attached to write takes a session over"};
  }
  if (held) {
    if (takeOver_ && takeOver_->id != caller.id) {
      return Answer{Status::Busy,
                    std::string("session ") + session_ + " is taken over at " + takeOver_->name()};
    }
    takeOver_ = caller;
    reserve_.reset();
  } else if (holds(takeOver_, caller.id)) {
    takeOver_.reset();
  }
  return Answer{};
}

std::optional<Answer> SessionState::inputHeld(const Party& caller) const {
  if (takeOver_ && takeOver_->id != caller.id) {
    return Answer{Status::TakenOver, std::string("session ") + session_ +
                                         " is taken over by a person at " + takeOver_->name()};
  }
  if (reserve_ && caller.role == Role::Terminal) {
    return Answer{Status::Reserved,
                  reserve_->name() + " holds RESERVE on session " + std::string(1, session_)};
  }
  if (psLock_ && psLock_->id != caller.id && caller.role == Role::Program) {
    return Answer{Status::Busy,
                  psLock_->name() + " holds the PS lock on session " + std::string(1, session_)};
  }
  return std::nullopt;
}

Answer SessionState::interceptKeys(const Party& caller, const InterceptKeys& request) {
  if (request.queueBytes < kMinKeyQueueBytes) {
    return Answer{Status::BadRequest, "a key queue needs " + std::to_string(kMinKeyQueueBytes) +
                                          " bytes at least, not " +
                                          std::to_string(request.queueBytes)};
  }
  if (intercept_ && intercept_->id != caller.id) {
    return Answer{Status::Busy, intercept_->name() + " intercepts the keys"};
  }
  intercept_ = caller;
  // Intercepting the keys ends the program's RESERVE.
  if (holds(reserve_, caller.id)) reserve_.reset();
  keys_.emplace(request.allKeys, request.queueBytes);
  return Answer{};
}

InterceptedKey SessionState::nextKey(const Party& caller) {
  if (!holds(intercept_, caller.id) || !keys_) return InterceptedKey{KeyResult::NotIntercepting};
  return keys_->take();
}

Answer SessionState::postIntercept(const Party& caller, bool accepted) {
  if (!holds(intercept_, caller.id)) {
    return Answer{Status::BadRequest, "this program intercepts no keys"};
  }
  if (!accepted) ++rejects_;
  return Answer{};
}

bool SessionState::divertKey(const Party& caller, const Message& request) {
  if (takeOver_ || caller.role != Role::Terminal || !keys_) return false;
  return std::visit(KeyOffer{*keys_}, request);
}

void SessionState::watchClose(const Party& caller, bool held) {
  if (held) {
    closeWatchers_[caller.id] = caller.name();
  } else {
    closeWatchers_.erase(caller.id);
  }
}

std::string SessionState::closeHeld(const Party& caller) {
  if (caller.role != Role::Terminal || closeWatchers_.empty()) return {};
  std::string who;
  for (const auto& [id, name] : closeWatchers_) who += (who.empty() ? "" : ", ") + name;
  ++closeRequests_;
  return who + (closeWatchers_.size() > 1 ? " intercept" : " intercepts") + " the close";
}

void SessionState::nameWindow(const Party& caller, const WindowName& request) {
  windowNames_.set(caller.id, request);
}

void SessionState::release(int id) {
  for (std::optional<Party>* holder : {&reserve_, &intercept_, &psLock_, &takeOver_}) {
    if (holds(*holder, id)) holder->reset();
  }
  windowNames_.forget(id);
  closeWatchers_.erase(id);
  if (!intercept_) keys_.reset();
}

RegionHolders SessionState::holders(std::uint32_t terminals) const {
  RegionHolders h;
  h.reservePid = reserve_ ? reserve_->pid : 0;
  h.interceptPid = intercept_ ? intercept_->pid : 0;
  h.takenOver = takenOver();
  h.terminals = terminals;
  h.windowName = windowNames_.shown(WindowNameKind::Window);
  h.switchName = windowNames_.shown(WindowNameKind::Switch);
  h.rejects = rejects_;
  h.closeRequests = closeRequests_;
  return h;
}

void SessionState::describe(ListedSession& entry) const {
  entry.windowName = windowNames_.shown(WindowNameKind::Window);
  entry.switchName = windowNames_.shown(WindowNameKind::Switch);
}

void SessionState::describe(ClientEntry& entry, int id, bool waiting) const {
  entry.reserve = holds(reserve_, id);
  entry.intercept = holds(intercept_, id);
  entry.takeOver = holds(takeOver_, id);
  // After the hand-back it sends again at once, whatever its mark says.
  entry.waitsForHandBack = waiting && takenOver();
  entry.closeIntercept = closeWatchers_.contains(id);
}

}  // namespace agent
