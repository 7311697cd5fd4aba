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
#include <vector>

namespace demohost {

class LuPool {
 public:
  // The names when none are given: DEMOLU01 to DEMOLU99, then DEMOL100 to DEMOL256 (LU names
  // have at most 8 characters), one for every connection the server takes.
  static constexpr size_t kDefaultSize = 256;
  static std::vector<std::string> defaultNames();

  explicit LuPool(std::vector<std::string> names);

  enum class Claim { Granted, InUse, Unknown, Exhausted };
  // An empty request takes the first free name; names compare without regard to case.
  Claim claim(std::string_view requested, std::string& granted);
  void release(const std::string& name);

 private:
  std::vector<std::string> names_;
  std::set<std::string> used_;
};

// Checks and upper-cases a comma-separated list of LU names (1 to 8 of A-Z, 0-9, @, #, $,
// not starting with a digit). Returns nullopt and sets `error` on the first bad one.
std::optional<std::vector<std::string>> parseLuList(std::string_view list, std::string& error);

}  // namespace demohost
