#include "term/term_session.h"

#include <unistd.h>

#include <algorithm>

#include "sessions/shared_session.h"
#include "term/shared_status.h"
#include "term/window_title.h"

namespace term {

TermSession::TermSession(std::unique_ptr<sessions::HostSession> session, SessionNaming naming,
                         Opener reopen)
    : session_(std::move(session)), naming_(std::move(naming)), reopen_(std::move(reopen)) {
  opened();
}

TermSession::~TermSession() {
  session_->leave();
}

void TermSession::opened() {
  alarmsAtOpen_ = naming_.shared != 0 ? session_->view().snapshot.alarms : 0;
}

bool TermSession::reopen(std::string* why) {
  std::unique_ptr<sessions::HostSession> fresh = reopen_(why);
  if (!fresh) return false;
  // The old session closes, or lets its link to the agent go, as it ends.
  session_ = std::move(fresh);
  opened();
  return true;
}

TermState TermSession::state() {
  sessions::agent::RegionState view = session_->view();
  const sessions::agent::RegionHolders& h = view.holders;
  shownHolders_ = h;
  shownPage_ = view.snapshot.codePage;
  sessions::SharedSession* shared = session_->agentSession();
  std::string title;
  if (naming_.shared != 0) {
    title = h.windowName.empty() ? ownName(naming_.shared, naming_.longName)
                                 : shownName(h.windowName, *view.snapshot.codePage);
  }
  TermState state{std::move(view.snapshot), h.reservePid, h.interceptPid,
                  std::move(title),         h.takenOver,  shared != nullptr && shared->takenHere()};
  state.snapshot.alarms -= std::min(alarmsAtOpen_, state.snapshot.alarms);
  return state;
}

std::string TermSession::describe() {
  sessions::SharedSession* shared = session_->agentSession();
  if (shared == nullptr) return naming_.where;
  if (shared->left()) return ownName(naming_.shared, naming_.longName);
  // The listing as of the state last read.
  const sessions::agent::Listing* programs = shared->listing();
  if (programs == nullptr) return std::string(1, naming_.shared) + " (the agent has gone)";
  const std::string& named = shownHolders_.switchName;
  return describeShared(naming_.shared,
                        named.empty() ? naming_.longName : shownName(named, *shownPage_), *programs,
                        static_cast<uint32_t>(::getpid()));
}

std::string TermSession::programsUsing() {
  sessions::SharedSession* shared = session_->agentSession();
  if (shared == nullptr) return {};
  shared->view();
  const sessions::agent::Listing* programs = shared->listing();
  return programs != nullptr ? programsOn(naming_.shared, *programs) : std::string();
}

}  // namespace term
