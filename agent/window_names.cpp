#include "agent/window_names.h"

#include <algorithm>

namespace agent {

void WindowNames::set(int client, const WindowName& request) {
  std::erase_if(held_, [&](const Held& h) { return h.client == client && h.kind == request.kind; });
  if (!request.reset) held_.push_back({client, request.kind, request.name});
}

void WindowNames::forget(int client) {
  std::erase_if(held_, [client](const Held& h) { return h.client == client; });
}

std::string WindowNames::shown(WindowNameKind kind) const {
  auto latest =
      std::find_if(held_.rbegin(), held_.rend(), [kind](const Held& h) { return h.kind == kind; });
  return latest == held_.rend() ? std::string() : latest->name;
}

}  // namespace agent
