#include "ehllapi/host_connection.h"

namespace ehllapi {

std::unique_ptr<tn3270::Session> connectHost(const SessionEntry& entry, std::string* error) {
  if (entry.demo) {
    *error = "the built-in demo host is not part of this build";
    return nullptr;
  }
  return tn3270::Session::open(entry.target, entry.options, error);
}

}  // namespace ehllapi
