#include "s3270/host_name.h"

#include <gtest/gtest.h>

namespace {

// "demo tls tn3270e lu host port" of a parsed name, and S without the extended data stream,
// Y without START_TLS; or "!" and the error.
std::string describe(std::string_view text) {
  std::string error;
  std::optional<s3270::HostName> n = s3270::parseHostName(text, 23, &error);
  if (!n) return "!" + error;
  return std::to_string(n->demo) + " " + std::to_string(n->tls) + " " + std::to_string(n->tn3270e) +
         " " + (n->lu.empty() ? "-" : n->lu) + " " + n->host + " " + std::to_string(n->port) +
         (n->extended ? "" : " S") + (n->startTls ? "" : " Y");
}

TEST(HostName, TakesS3270sForms) {
  const std::pair<const char*, const char*> cases[] = {
      {"mvs.example.com", "0 0 1 - mvs.example.com 23"},
      {"127.0.0.1:3270", "0 0 1 - 127.0.0.1 3270"},
      {"L:host:992", "0 1 1 - host 992"},
      {"N:host", "0 0 0 - host 23"},
      {"n:l:host", "0 1 0 - host 23"},
      {"LU01@host:3270", "0 0 1 LU01 host 3270"},
      {"N:LU01@[::1]:3270", "0 0 0 LU01 ::1 3270"},
      {"[::1]", "0 0 1 - ::1 23"},
      {"demo:", "1 0 1 - demo 23"},
      {"S:host", "0 0 1 - host 23 S"},
      {"y:host", "0 0 1 - host 23 Y"},
      {"B:N:host", "0 0 0 - host 23"},  // B: keeps a BIND's screen size, as this engine does
      {"Y:S:L:host:992", "0 1 1 - host 992 S Y"},
      {"host:0", "!Invalid port '0'"},
      {"host:x", "!Invalid port 'x'"},
      {"host:", "!Hostname syntax error in 'host:': empty port"},
      {"", "!Hostname syntax error in '': empty hostname"},
      {"LU@", "!Hostname syntax error in 'LU@': empty hostname"},
      {":23", "!Hostname syntax error in ':23': empty hostname"},
      {"[::1", "!Hostname syntax error in '[::1': missing ']'"},
      {"host 23", "!Hostname syntax error in 'host 23': contains whitespace"},
      {"Z:host", "!Unsupported host prefix 'Z:'"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(describe(text), want) << text;
}

TEST(HostName, TakesACapitalLetterAloneAsASessionOfTheTable) {
  std::string error;
  for (const char* name : {"A", "B", "Z"}) {
    std::optional<s3270::HostName> n = s3270::parseHostName(name, 23, &error);
    ASSERT_TRUE(n) << name;
    EXPECT_EQ(n->session, name[0]);
  }
  for (const char* host : {"a", "AB", "A.example"}) {
    std::optional<s3270::HostName> n = s3270::parseHostName(host, 23, &error);
    ASSERT_TRUE(n) << host;
    EXPECT_EQ(n->session, 0) << host;
  }
}

}  // namespace
