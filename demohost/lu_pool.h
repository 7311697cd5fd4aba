// The LU names the host hands out, one per session at a time.
//
//   LuPool pool({"LU01", "LU02"});
//   std::string lu;
//   if (pool.claim("", lu) == LuPool::Claim::Granted) ...   // any free name
//   pool.release(lu);
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace demohost {

class LuPool {
 public:
  // The names when none are given, one for each of `count` sessions: DEMOLU01 to DEMOLU99,
  // DEMOL100 to DEMOL999, DEMO1000 and on, the prefix shorter as the number grows (LU names
  // have at most 8 characters).
  static std::vector<std::string> defaultNames(size_t count);
  // Sessions a host serves at once unless told otherwise.
  static constexpr size_t kDefaultCount = 10000;

  // Empty names: the default names for `defaultCount` sessions.
  explicit LuPool(std::vector<std::string> names, size_t defaultCount = kDefaultCount);

  enum class Claim { Granted, InUse, Unknown, Exhausted };
  // An empty request takes the first free name; names compare without regard to case.
  Claim claim(std::string_view requested, std::string& granted);
  void release(const std::string& name);

 private:
  std::vector<std::string> names_;
  std::unordered_map<std::string, size_t> index_;  // name -> its place in names_
  std::set<size_t> free_;                          // places of the names not in use
};

// Checks and upper-cases a comma-separated list of LU names (1 to 8 of A-Z, 0-9, @, #, $,
// not starting with a digit). Returns nullopt and sets `error` on the first bad one.
std::optional<std::vector<std::string>> parseLuList(std::string_view list, std::string& error);

}  // namespace demohost
