#include "s3270/emulator.h"

namespace s3270 {

namespace {

bool in3270(tn3270::ConnectionState state) {
  using tn3270::ConnectionState;
  return state == ConnectionState::Tn3270 || state == ConnectionState::Tn3270eLuLu ||
         state == ConnectionState::Tn3270eSscpLu || state == ConnectionState::Nvt;
}

// A session in this process; nullptr when it did not open.
std::unique_ptr<HostLink> local(sessions::HostConnection connection) {
  if (!connection.session) return nullptr;
  return std::make_unique<HostLink>(
      std::make_unique<sessions::LocalSession>(std::move(connection)));
}

}  // namespace

std::unique_ptr<HostLink> Emulator::open(const HostName& name, tn3270::SessionOptions* used,
                                         std::string* shown, std::string* error) {
  if (name.session != 0) {
    sessions::SessionTable table = sessions::loadSessionTable();
    if (!table.errors.empty()) {
      *error = table.errors.front();
      return nullptr;
    }
    const sessions::SessionEntry* entry = table.find(name.session);
    if (entry == nullptr) {
      *error = std::string("The session table has no session ") + name.session;
      return nullptr;
    }
    sessions::SessionEntry typed = *entry;
    typed.options.numericLock = options_.numericLock;
    *used = typed.options;
    *shown = entry->demo ? "demo" : entry->target.host;
    if (std::unique_ptr<HostLink> joined = joinAgent(typed, error)) return joined;
    if (!error->empty()) return nullptr;
    sessions::HostConnection connection = sessions::connectHost(typed, error);
    return local(std::move(connection));
  }
  *used = options_;
  used->tn3270e = name.tn3270e;
  if (!name.extended) used->model.extended = false;
  if (!name.startTls) used->startTls = tn3270::StartTls::Refuse;
  if (!name.lu.empty()) used->lu = name.lu;
  *shown = name.host;
  sessions::HostConnection connection;
  if (name.demo) {
    connection.demoHost = demohost::startEmbedded(demohost::HostConfig{}, *error);
    if (!connection.demoHost) return nullptr;
    connection.session = tn3270::Session::adopt(connection.demoHost->clientFd(), *used, error);
  } else {
    tn3270::Target target{name.tls, name.host, name.port};
    connection.session = tn3270::Session::open(target, *used, error);
  }
  return local(std::move(connection));
}

bool Emulator::connect(const HostName& name, std::string* error) {
  disconnect();
  tn3270::SessionOptions used;
  std::string shown;
  std::unique_ptr<HostLink> link = open(name, &used, &shown, error);
  if (!link) return false;
  tn3270::WaitResult r = link->waitUntil(
      [](const tn3270::Snapshot& s) {
        return in3270(s.oia.connection) && s.oia.lock == tn3270::Lock::None;
      },
      used.connectTimeout);
  if (r == tn3270::WaitResult::Disconnected) {
    *error = link->snapshot().oia.disconnectReason;
    return false;
  }
  link_ = std::move(link);
  host_ = shown;
  port_ = name.port;
  model_ = used.model;
  terminalName_ = used.model.terminalType();
  // S: changes what the host is told, not the model s3270 names.
  if (!name.extended) model_.extended = true;
  outputSeen = 0;
  newConnection_ = true;
  connectedAt_ = std::chrono::steady_clock::now();
  return true;
}

void Emulator::disconnect() {
  if (link_) link_->close();
}

bool Emulator::connected() const {
  return link_ && link_->header().connection != tn3270::ConnectionState::Disconnected;
}

std::optional<tn3270::Snapshot> Emulator::snapshot() const {
  if (!link_) return std::nullopt;
  return link_->snapshot();
}

}  // namespace s3270
