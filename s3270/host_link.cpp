#include "s3270/host_link.h"

#include "sessions/shared_session.h"

namespace s3270 {

void HostLink::close() {
  if (!session_) return;
  if (tn3270::Session* own = session_->engine()) return own->close();
  left_ = session_->snapshot();
  left_.oia.connection = tn3270::ConnectionState::Disconnected;
  left_.oia.disconnectReason = "left the shared session";
  session_.reset();  // the agent keeps the session for the others
}

std::unique_ptr<HostLink> joinAgent(const sessions::SessionEntry& entry, std::string* error) {
  sessions::agent::Hello hello{sessions::agent::kProtocolVersion, sessions::agent::Role::Program,
                               "talvor-s3270"};
  sessions::Joined joined =
      sessions::joinShared(entry, hello, sessions::agent::kDefaultSharing, "");
  if (joined.refused) {
    *error = std::string("The sharing options of session ") + entry.shortName +
             " refuse another program";
  } else {
    *error = joined.failure;
  }
  if (!joined.session) return nullptr;
  return std::make_unique<HostLink>(std::move(joined.session));
}

}  // namespace s3270
