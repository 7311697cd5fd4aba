#include "term/key_sender.h"

#include <string>

namespace term {

namespace {

using tn3270::InputStatus;
using tn3270::Key;

// The keys the keyboard takes while the host has it.
bool takenWhileLocked(const TypedKey& key) {
  return !key.isCharacter &&
         (key.key == Key::Reset || key.key == Key::Attn || key.key == Key::SysReq);
}

InputStatus deliver(sessions::HostSession& session, const TypedKey& key) {
  if (key.isCharacter && key.doubleByte) {
    return session.type(
        std::string{static_cast<char>(key.character), static_cast<char>(key.trail)});
  }
  if (key.isCharacter) return session.type(std::string(1, static_cast<char>(key.character)));
  return session.press(key.key);
}

}  // namespace

SendResult KeySender::send(sessions::HostSession& session, const TypedKey& key) {
  if (!typeahead_ || takenWhileLocked(key)) {
    if (!key.isCharacter && key.key == Key::Reset) queue_.clear();
    return {SendOutcome::Sent, deliver(session, key)};
  }
  if (queue_.empty()) {
    const InputStatus status = deliver(session, key);
    if (status != InputStatus::Busy) return {SendOutcome::Sent, status};
  }
  if (!queue_.push(key)) return {SendOutcome::Dropped, InputStatus::Busy};
  return {SendOutcome::Queued, InputStatus::Busy};
}

std::optional<InputStatus> KeySender::flush(sessions::HostSession& session) {
  while (!queue_.empty()) {
    const InputStatus status = deliver(session, queue_.front());
    switch (status) {
      case InputStatus::Busy:
        return std::nullopt;
      case InputStatus::Ok:
      case InputStatus::Truncated:
        queue_.pop();
        break;
      default:
        queue_.clear();
        return status;
    }
  }
  return std::nullopt;
}

}  // namespace term
