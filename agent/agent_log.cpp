#include "agent/agent_log.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "agent/protocol_names.h"
#include "platform/log_file.h"
#include "platform/printable_text.h"
#include "platform/process_info.h"
#include "platform/user_file.h"
#include "sessions/link.h"

namespace agent {
namespace {

constexpr std::uint64_t kLogLimit = 1 << 20;

struct Sink {
  bool journal = false;
  std::unique_ptr<platform::LogFile> file;
  std::map<char, bool> up;  // the host connection of each session, as last told
  std::set<char> closing;   // sessions whose end was asked for
};

Sink& sink() {
  static Sink s;
  return s;
}

}  // namespace

std::string agentLogPath(const char* xdgStateHome, const char* home, std::string_view name) {
  const std::string file =
      name == kDefaultAgentName ? "agent.log" : "agent-" + std::string(name) + ".log";
  if (xdgStateHome != nullptr && xdgStateHome[0] == '/')
    return std::string(xdgStateHome) + "/talvor/" + file;
  if (home == nullptr || home[0] != '/') return "";
  return std::string(home) + "/.local/state/talvor/" + file;
}

std::string agentLogPath() {
  // A name that cannot name an agent names no file either.
  const std::string name = agentName();
  return agentLogPath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"),
                      agentNameProblem(name).empty() ? name : kDefaultAgentName);
}

std::string journalRecord(LogPriority priority, std::string_view text) {
  return "<" + std::to_string(static_cast<int>(priority)) + ">" + std::string(text) + "\n";
}

std::string fileRecord(std::string_view stamp, long pid, std::string_view text) {
  return std::string(stamp) + " talvor-agent[" + std::to_string(pid) + "]: " + std::string(text) +
         "\n";
}

std::string processLabel(std::string_view program, long pid) {
  return platform::printable(std::string(program)) + "[" + std::to_string(pid) + "]";
}

std::string sessionWhere(std::string_view tableLine) {
  std::string_view rest = tableLine;
  for (int word = 0;; ++word) {
    const std::size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) return "";
    rest.remove_prefix(start);
    const std::size_t end = std::min(rest.find_first_of(" \t\r\n"), rest.size());
    if (word == 2) return platform::printable(std::string(rest.substr(0, end)));
    rest.remove_prefix(end);
  }
}

void openLog() {
  Sink& s = sink();
  s.journal = platform::standardErrorIsJournal();
  if (s.journal) return;
  const std::string path = agentLogPath();
  std::string why = "no home folder to keep it in";
  if (!path.empty()) {
    const std::string folder = path.substr(0, path.rfind('/'));
    if (platform::makeUserFolders(folder, &why))
      s.file = platform::LogFile::open(path, kLogLimit, &why);
  }
  if (!s.file) {
    std::fprintf(stderr, "talvor-agent: cannot keep a log in %s: %s\n",
                 path.empty() ? "the state folder" : path.c_str(), why.c_str());
  }
}

void log(LogPriority priority, const std::string& text) {
  Sink& s = sink();
  if (s.journal) {
    std::fputs(journalRecord(priority, text).c_str(), stderr);
    std::fflush(stderr);
    return;
  }
  if (s.file) s.file->append(fileRecord(platform::dateTimeStamp(), ::getpid(), text));
  if (priority <= LogPriority::Warning || !s.file) {
    std::fprintf(stderr, "talvor-agent: %s\n", text.c_str());
    std::fflush(stderr);
  }
}

void noteConnection(char session, bool connected) {
  Sink& s = sink();
  bool& up = s.up[session];
  if (up && !connected) {
    if (s.closing.erase(session) == 0) {
      log(LogPriority::Warning, std::string("session ") + session +
                                    ": the host connection ended without a close (host lost)");
    }
  }
  up = connected;
}

void closedOnPurpose(char session) {
  sink().closing.insert(session);
}

}  // namespace agent
