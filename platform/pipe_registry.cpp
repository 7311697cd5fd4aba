/*
 * Keeps the pipe ends in one map by descriptor, guarded by one mutex. An end enters through
 * addEnd, is changed in place through withEnd and is moved out by removeEnd.
 */
#include "platform/pipe_registry.h"

#include <map>
#include <mutex>

#include "platform/handle_kinds.h"

namespace platform::pipes {

namespace {

std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}

std::map<int, PipeEnd>& registry() {
  static std::map<int, PipeEnd> ends;
  return ends;
}

}  // namespace

void addEnd(int fd, PipeEnd end) {
  forgetHandleKind(fd);
  const std::lock_guard<std::mutex> lock(registryMutex());
  // Replaces an entry still present under the same descriptor number.
  registry()[fd] = std::move(end);
}

// The mutex is not recursive, so the action must not call a function of this registry, nor keep
// the reference after it returns.
bool withEnd(int fd, const std::function<void(PipeEnd&)>& action) {
  const std::lock_guard<std::mutex> lock(registryMutex());
  const auto it = registry().find(fd);
  if (it == registry().end()) return false;
  action(it->second);
  return true;
}

std::optional<PipeEnd> removeEnd(int fd) {
  const std::lock_guard<std::mutex> lock(registryMutex());
  const auto it = registry().find(fd);
  if (it == registry().end()) return std::nullopt;
  PipeEnd end = std::move(it->second);
  registry().erase(it);
  forgetHandleKind(fd);
  return end;
}

}  // namespace platform::pipes
