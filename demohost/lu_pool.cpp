/*
 * Keeps a fixed, ordered list of LU names and a set of those in use. A claim moves a name into the
 * set and release takes it out, so a name has one holder at a time. The list parser produces names
 * in the upper-case form that claims are compared in.
 */
#include "demohost/lu_pool.h"

#include <algorithm>
#include <cstdio>

#include "demohost/upper_case.h"

namespace demohost {
namespace {

bool validName(const std::string& name) {
  if (name.empty() || name.size() > 8 || (name[0] >= '0' && name[0] <= '9')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '@' || c == '#' || c == '$';
  });
}

}  // namespace

std::vector<std::string> LuPool::defaultNames() {
  std::vector<std::string> names;
  for (size_t i = 1; i <= kDefaultSize; ++i) {
    char name[16];
    if (i < 100)
      std::snprintf(name, sizeof name, "DEMOLU%02zu", i);
    else
      std::snprintf(name, sizeof name, "DEMOL%03zu", i);
    names.emplace_back(name);
  }
  return names;
}

LuPool::LuPool(std::vector<std::string> names) : names_(std::move(names)) {
  if (names_.empty()) names_ = defaultNames();
}

LuPool::Claim LuPool::claim(std::string_view requested, std::string& granted) {
  if (requested.empty()) {
    for (const std::string& name : names_) {
      // The insert both tests and takes the name: second is false when it was already in use.
      if (used_.insert(name).second) {
        granted = name;
        return Claim::Granted;
      }
    }
    return Claim::Exhausted;
  }
  std::string name = upperCase(requested);
  // The request is upper-cased but names_ is not, so the pool must be built with upper-case names.
  if (std::find(names_.begin(), names_.end(), name) == names_.end()) return Claim::Unknown;
  if (!used_.insert(name).second) return Claim::InUse;
  granted = name;
  return Claim::Granted;
}

void LuPool::release(const std::string& name) {
  used_.erase(name);
}

std::optional<std::vector<std::string>> parseLuList(std::string_view list, std::string& error) {
  std::vector<std::string> names;
  while (true) {
    size_t comma = list.find(',');
    // An empty item, as in "LU1,,LU2" or an empty list, fails the check; "lu1,LU1" yields a single
    // LU1.
    std::string name = upperCase(list.substr(0, comma));
    if (!validName(name)) {
      error = "not a valid LU name: \"" + name + "\"";
      return std::nullopt;
    }
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return names;
}

}  // namespace demohost
