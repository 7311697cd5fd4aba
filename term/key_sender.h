// How the person's keys reach the session. While the keyboard is free, at once. While the
// host has it (X clock after an AID, X SYSTEM), the session answers busy and the key waits in
// the typeahead queue, behind any typed ahead before it; flush() sends them in order once it
// unlocks, up to the next key that locks it again. Reset, Attn and SysReq never wait, since
// the keyboard takes them while it is locked; Reset also empties the queue. With typeahead
// off every key goes at once, and a busy keyboard refuses it.
//
//   KeySender sender(true);
//   sender.send(session, TypedKey::host(tn3270::Key::Enter));  // Sent, Ok: the keyboard locks
//   sender.send(session, TypedKey::of(0x81));                  // Queued
//   sender.flush(session);                                     // after the host's answer: sent
#pragma once

#include <cstddef>
#include <optional>

#include "sessions/host_session.h"
#include "term/typeahead_queue.h"

namespace term {

enum class SendOutcome : uint8_t {
  Sent,     // the session took or refused it: see the status
  Queued,   // it waits for the keyboard
  Dropped,  // it would wait, but the queue is full
};

struct SendResult {
  SendOutcome outcome = SendOutcome::Sent;
  tn3270::InputStatus status = tn3270::InputStatus::Ok;

  bool operator==(const SendResult&) const = default;
};

class KeySender {
 public:
  explicit KeySender(bool typeahead) : typeahead_(typeahead) {}

  SendResult send(sessions::HostSession& session, const TypedKey& key);
  // Sends the waiting keys while the session takes them. A key refused for anything but a
  // locked keyboard (an operator error, RESERVE, the connection gone) empties the queue, as
  // what follows it was typed for a screen that will not come; its status is returned.
  std::optional<tn3270::InputStatus> flush(sessions::HostSession& session);
  void clear() { queue_.clear(); }
  size_t waiting() const { return queue_.size(); }

 private:
  TypeaheadQueue queue_;
  bool typeahead_;
};

}  // namespace term
