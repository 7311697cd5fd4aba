#include "s3270/script_port.h"

#include <gtest/gtest.h>

namespace {

// "path" or "host port" of a parsed address, or "!".
std::string describe(std::string_view text) {
  std::optional<s3270::ScriptPortAddress> a = s3270::parseScriptPort(text);
  if (!a) return "!";
  if (!a->path.empty()) return a->path;
  return a->host + " " + std::to_string(a->port);
}

TEST(ScriptPort, ListensOnLoopbackUnlessAnAddressIsNamed) {
  const std::pair<const char*, const char*> cases[] = {
      {"4711", "127.0.0.1 4711"},
      {"127.0.0.1:4711", "127.0.0.1 4711"},
      {"0.0.0.0:4711", "0.0.0.0 4711"},
      {"localhost:4711", "localhost 4711"},
      {"[::1]:4711", "::1 4711"},
      {"unix:/run/user/1000/s3270.sock", "/run/user/1000/s3270.sock"},
      {"unix:", "!"},
      {"0", "!"},
      {"65536", "!"},
      {":4711", "!"},
      {"host:", "!"},
      {"nonsense", "!"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(describe(text), want) << text;
}

}  // namespace
