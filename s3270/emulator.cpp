#include "s3270/emulator.h"

namespace s3270 {

namespace {

bool in3270(tn3270::ConnectionState state) {
  using tn3270::ConnectionState;
  return state == ConnectionState::Tn3270 || state == ConnectionState::Tn3270eLuLu ||
         state == ConnectionState::Tn3270eSscpLu || state == ConnectionState::Nvt;
}

}  // namespace

bool Emulator::connect(const HostName& name, std::string* error) {
  disconnect();
  tn3270::SessionOptions options = options_;
  options.tn3270e = name.tn3270e;
  if (!name.lu.empty()) options.lu = name.lu;
  std::unique_ptr<tn3270::Session> session;
  std::unique_ptr<demohost::EmbeddedHost> demo;
  if (name.demo) {
    demo = demohost::startEmbedded(demohost::HostConfig{}, *error);
    if (!demo) return false;
    session = tn3270::Session::adopt(demo->clientFd(), options, error);
  } else {
    tn3270::Target target{name.tls, name.host, name.port};
    session = tn3270::Session::open(target, options, error);
  }
  if (!session) return false;
  tn3270::WaitResult r = session->waitForState(
      [](const tn3270::ImageHeader& h) {
        return in3270(h.connection) && h.lock == tn3270::Lock::None;
      },
      options.connectTimeout);
  if (r == tn3270::WaitResult::Disconnected) {
    *error = session->snapshot().oia.disconnectReason;
    return false;
  }
  demo_ = std::move(demo);
  session_ = std::move(session);
  host_ = name.host;
  port_ = name.port;
  outputSeen = 0;
  newConnection_ = true;
  return true;
}

void Emulator::disconnect() {
  if (session_) session_->close();
}

bool Emulator::connected() const {
  return session_ && session_->header().connection != tn3270::ConnectionState::Disconnected;
}

std::optional<tn3270::Snapshot> Emulator::snapshot() const {
  if (!session_) return std::nullopt;
  return session_->snapshot();
}

}  // namespace s3270
