#include "demohost/lu_pool.h"

#include <algorithm>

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

std::vector<std::string> LuPool::defaultNames(size_t count) {
  std::vector<std::string> names;
  names.reserve(count);
  for (size_t i = 1; i <= count; ++i) {
    std::string number = std::to_string(i);
    if (number.size() < 2) number.insert(0, "0");
    std::string prefix = "DEMOLU";
    prefix.resize(number.size() < 8 ? 8 - number.size() : 0);
    names.push_back(prefix + number);
  }
  return names;
}

LuPool::LuPool(std::vector<std::string> names, size_t defaultCount) : names_(std::move(names)) {
  if (names_.empty()) names_ = defaultNames(defaultCount);
  for (size_t i = 0; i < names_.size(); ++i) {
    index_.emplace(names_[i], i);
    free_.insert(free_.end(), i);
  }
}

LuPool::Claim LuPool::claim(std::string_view requested, std::string& granted) {
  if (requested.empty()) {
    if (free_.empty()) return Claim::Exhausted;
    granted = names_[*free_.begin()];
    free_.erase(free_.begin());
    return Claim::Granted;
  }
  std::string name = upperCase(requested);
  auto known = index_.find(name);
  if (known == index_.end()) return Claim::Unknown;
  if (free_.erase(known->second) == 0) return Claim::InUse;
  granted = name;
  return Claim::Granted;
}

void LuPool::release(const std::string& name) {
  auto known = index_.find(name);
  if (known != index_.end()) free_.insert(known->second);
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
