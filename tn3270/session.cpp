#include "tn3270/session.h"

namespace tn3270 {

// Placeholder until the session thread lands: every session is disconnected.
class Session::Impl {
 public:
  Snapshot state;
};

Session::Session(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Session::~Session() = default;

std::unique_ptr<Session> Session::open(const Target&, const SessionOptions&, std::string* error) {
  *error = "host sessions are not available yet";
  return nullptr;
}

std::unique_ptr<Session> Session::adopt(int, const SessionOptions&, std::string* error) {
  *error = "host sessions are not available yet";
  return nullptr;
}

Snapshot Session::snapshot() const { return impl_->state; }
WaitResult Session::waitUntilUnlocked(std::chrono::milliseconds) { return WaitResult::Disconnected; }
WaitResult Session::waitForUpdate(uint64_t, uint64_t, std::chrono::milliseconds) {
  return WaitResult::Disconnected;
}
WaitResult Session::waitUntil(const std::function<bool(const Snapshot&)>&, std::chrono::milliseconds) {
  return WaitResult::Disconnected;
}
InputStatus Session::type(std::string_view) { return InputStatus::NotConnected; }
InputStatus Session::press(Key) { return InputStatus::NotConnected; }
InputStatus Session::moveCursor(uint16_t) { return InputStatus::NotConnected; }
InputStatus Session::putText(uint16_t, std::string_view) { return InputStatus::NotConnected; }
InputStatus Session::putField(uint16_t, std::string_view) { return InputStatus::NotConnected; }
void Session::close() {}

}  // namespace tn3270
