#include "ehllapi/application.h"

#include <cctype>
#include <chrono>
#include <string>

#include "ehllapi/connect_advice.h"
#include "ehllapi/shared_session.h"
#include "sessions/report.h"

namespace ehllapi {

namespace {

// Why a letter names no session: the sessions the table does name.
std::string notInTable(char shortName, const sessions::SessionTable& table) {
  std::string text = std::string("session ") + shortName + " is not in the session table";
  if (table.sessions.empty()) return text + ", which names no session";
  if (table.sessions.size() == 1 && table.sessions[0].line == 0)
    return text + ": with no table only session A, the built-in demo host, exists";
  text += ", which names";
  for (const sessions::SessionEntry& entry : table.sessions)
    text += std::string(" ") + entry.shortName;
  return text;
}

// The names a program gave a session's window show on its terminals again when the program
// joins the session.
void showWindowNames(HostSession& session, const WindowRecord& record) {
  if (!record.windowName.empty())
    nameWindow(session, {sessions::agent::WindowNameKind::Window, false, record.windowName});
  if (!record.switchName.empty())
    nameWindow(session, {sessions::agent::WindowNameKind::Switch, false, record.switchName});
}

// A host that offered START_TLS and went on in the clear without it: the program is told once,
// when it opens the session, that what it sends crosses unencrypted.
void reportIfNotSecure(char shortName, const tn3270::Oia& oia) {
  if (!oia.tlsAbandoned) return;
  sessions::reportProblem(
      std::string("session ") + shortName +
      ": the session is not secure: the host offered START_TLS and went on in plain "
      "text without it");
}

}  // namespace

const sessions::SessionTable& Application::table() {
  if (!table_) {
    table_ = sessions::loadSessionTable();
    for (const std::string& problem : table_->errors) sessions::reportProblem(problem);
  }
  return *table_;
}

const sessions::SessionEntry* Application::entry(char shortName) {
  return table().find(shortName);
}

std::optional<char> Application::psid(char byte) const {
  if (byte == ' ' || byte == '\0') {
    if (connected == 0) return std::nullopt;
    return connected;
  }
  return char(std::toupper(static_cast<unsigned char>(byte)));
}

std::optional<char> Application::namedSession(char byte) {
  std::optional<char> shortName = psid(byte);
  if (!shortName || entry(*shortName) == nullptr) return std::nullopt;
  return shortName;
}

HostSession* Application::live(char shortName, tn3270::ImageHeader* head) {
  auto found = sessions_.find(shortName);
  if (found == sessions_.end()) return nullptr;
  const tn3270::ImageHeader taken = found->second->header();
  if (head != nullptr) *head = taken;
  if (taken.connection != tn3270::ConnectionState::Disconnected) return found->second.get();
  // The reason the connection ended is in the full state.
  tn3270::Snapshot last;
  return live(shortName, &last);
}

HostSession* Application::live(char shortName, tn3270::Snapshot* shot) {
  // Without a copy asked for, the image's state is enough to judge by.
  if (shot == nullptr) return live(shortName, static_cast<tn3270::ImageHeader*>(nullptr));
  auto found = sessions_.find(shortName);
  if (found == sessions_.end()) return nullptr;
  HostSession* session = found->second.get();
  tn3270::Snapshot taken = session->snapshot();
  bool up = taken.oia.connection != tn3270::ConnectionState::Disconnected;
  std::string reason = taken.oia.disconnectReason.empty() ? "closed" : taken.oia.disconnectReason;
  *shot = std::move(taken);
  if (up) return session;
  if (lossReported_.insert(shortName).second) {
    sessions::reportProblem(std::string("session ") + shortName +
                            ": the host connection ended: " + reason);
  }
  return nullptr;
}

std::uint64_t Application::connectionsOpened(char shortName) const {
  auto found = connectionsOpened_.find(shortName);
  return found != connectionsOpened_.end() ? found->second : 0;
}

bool Application::ended(char shortName) {
  return sessions_.contains(shortName) && live(shortName) == nullptr;
}

SharedSession* Application::agentSession(char shortName) {
  HostSession* session = live(shortName);
  return session != nullptr ? session->agentSession() : nullptr;
}

HostSession* Application::connectedSession(ReturnCode* rc, tn3270::Snapshot* shot) {
  HostSession* session = connected == 0 ? nullptr : live(connected, shot);
  if (session == nullptr) *rc = kRcNotConnected;
  return session;
}

HostSession* Application::connectedSession(ReturnCode* rc, tn3270::ImageHeader* head) {
  HostSession* session = connected == 0 ? nullptr : live(connected, head);
  if (session == nullptr) *rc = kRcNotConnected;
  return session;
}

ReturnCode Application::open(char shortName, HostSession** session) {
  const sessions::SessionEntry* configured = entry(shortName);
  if (configured == nullptr) {
    if (!table().errors.empty()) return kRcSystemError;
    sessions::reportProblem(notInTable(shortName, table()));
    return kRcNotConnected;
  }
  *session = live(shortName);
  if (*session == nullptr) {
    // A lost session's claims end before it is joined again.
    endUse(shortName);
    sessions_.erase(shortName);
    std::unique_ptr<HostSession> joined;
    if (ReturnCode rc = joinShared(*configured, parms, &joined); rc != kRcOk) return rc;
    if (joined) {
      reportIfNotSecure(shortName, joined->snapshot().oia);
      if (auto w = windows.find(shortName); w != windows.end()) showWindowNames(*joined, w->second);
      *session = joined.get();
      sessions_[shortName] = std::move(joined);
      lossReported_.erase(shortName);
      ++connectionsOpened_[shortName];
      return kRcOk;
    }
    std::string error;
    sessions::HostConnection opened = sessions::connectHost(*configured, &error);
    if (!opened.session) {
      sessions::reportProblem(std::string("session ") + shortName + ": " + error);
      return kRcSystemError;
    }
    // The keyboard stays locked until the host's first write; give the host the connect
    // time-out to send it. A connection that ends before then (the host closing it, or a
    // negotiation such as START_TLS failing) leaves no usable session.
    tn3270::WaitResult first =
        opened.session->waitUntilUnlocked(configured->options.connectTimeout);
    tn3270::Oia oia = opened.session->snapshot().oia;
    if (first == tn3270::WaitResult::Disconnected ||
        oia.connection == tn3270::ConnectionState::Disconnected) {
      sessions::reportProblem(std::string("session ") + shortName +
                              ": the connection ended before the host's first screen: " +
                              (oia.disconnectReason.empty() ? "closed" : oia.disconnectReason));
      return kRcSystemError;
    }
    // A host still negotiating when the time-out is over (it talks something else than
    // TN3270, or a START_TLS handshake never came) gives no session to use either.
    if (oia.connection == tn3270::ConnectionState::Negotiating ||
        oia.connection == tn3270::ConnectionState::Nvt) {
      sessions::reportProblem(std::string("session ") + shortName + ": no TN3270 session within " +
                              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                                 configured->options.connectTimeout)
                                                 .count()) +
                              " s: " + noTn3270Advice(configured->target, oia.firstBytes));
      return kRcSystemError;
    }
    reportIfNotSecure(shortName, oia);
    auto local = std::make_unique<LocalSession>(std::move(opened));
    *session = local.get();
    sessions_[shortName] = std::move(local);
    lossReported_.erase(shortName);
    ++connectionsOpened_[shortName];
  }
  return kRcOk;
}

ReturnCode Application::applyTraceMode(char shortName, HostSession& host) {
  // A shared session traces in the agent, as its table line says.
  tn3270::Session* session = host.engine();
  if (parms.trace == TraceMode::AsConfigured || session == nullptr) return kRcOk;
  std::string error;
  if (!session->setTracing(parms.trace == TraceMode::On,
                           std::string("talvor-") + shortName + ".trc", &error)) {
    sessions::reportProblem(std::string("session ") + shortName + ": " + error);
    return kRcSystemError;
  }
  return kRcOk;
}

ScreenGeometry Application::configuredGeometry(const sessions::SessionEntry& entry) const {
  return {entry.options.model.alternateRows(), entry.options.model.alternateCols()};
}

ScreenGeometry Application::geometry(char shortName) {
  tn3270::ImageHeader head;
  if (live(shortName, &head) != nullptr) return {head.rows, head.cols};
  const sessions::SessionEntry* configured = entry(shortName);
  return configured != nullptr ? configuredGeometry(*configured) : ScreenGeometry{};
}

void Application::endUse(char shortName) {
  psLocks.erase(shortName);
  auto found = sessions_.find(shortName);
  if (found == sessions_.end() || !found->second->shared()) return;
  sessions_.erase(found);
  // The agent ended the intercepts with the use.
  if (auto k = keyIntercept.find(shortName); k != keyIntercept.end() && k->second.inAgent)
    keyIntercept.erase(k);
  if (auto c = closeIntercept.find(shortName); c != closeIntercept.end() && c->second.inAgent)
    closeIntercept.erase(c);
}

void Application::reset() {
  parms = SessionParms{};
  connected = 0;
  hostNotify.clear();
  closeIntercept.clear();
  keyIntercept.clear();
  commNotify.clear();
  psLocks.clear();
  windows.clear();
  sessions_.clear();
  lossReported_.clear();
  table_.reset();  // read again at the next use
}

Application& application() {
  static Application instance;
  return instance;
}

}  // namespace ehllapi
