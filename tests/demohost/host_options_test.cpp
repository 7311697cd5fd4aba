#include "demohost/host_options.h"

#include <gtest/gtest.h>

namespace demohost {
namespace {

TEST(HostOptions, DefaultsAreLoopbackPort3270AndTheDemoPair) {
  ProgramOptions o;
  std::string error;
  ASSERT_TRUE(parseProgramOptions({}, o, error)) << error;
  EXPECT_EQ(o.host, "127.0.0.1");
  EXPECT_EQ(o.port, 3270);
  EXPECT_EQ(o.config.logon.user, "DEMO");
  EXPECT_EQ(o.config.logon.password, "DEMO");
  EXPECT_TRUE(o.config.luNames.empty());
  EXPECT_EQ(o.config.delayMs, 0);
  EXPECT_FALSE(o.help);
}

TEST(HostOptions, EveryOptionIsRead) {
  ProgramOptions o;
  std::string error;
  ASSERT_TRUE(parseProgramOptions(
      {"--listen", "[::1]:0", "--tls-cert", "c.pem", "--tls-key", "k.pem", "--user", "alice",
       "--password", "Se-cret", "--lu", "lu1,lu2", "--delay", "250", "--help"},
      o, error))
      << error;
  EXPECT_EQ(o.host, "::1");
  EXPECT_EQ(o.port, 0);
  EXPECT_EQ(o.tlsCertificate, "c.pem");
  EXPECT_EQ(o.tlsKey, "k.pem");
  EXPECT_EQ(o.config.logon.user, "alice");
  EXPECT_EQ(o.config.logon.password, "Se-cret");
  EXPECT_EQ(o.config.luNames, (std::vector<std::string>{"LU1", "LU2"}));
  EXPECT_EQ(o.config.delayMs, 250);
  EXPECT_TRUE(o.help);
}

struct BadArgs {
  std::vector<std::string> args;
  const char* mentions;
};

class BadHostOptions : public testing::TestWithParam<BadArgs> {};

TEST_P(BadHostOptions, AreRefusedWithAClearMessage) {
  ProgramOptions o;
  std::string error;
  EXPECT_FALSE(parseProgramOptions(GetParam().args, o, error));
  EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadHostOptions,
    testing::Values(BadArgs{{"--bogus"}, "unknown option"}, BadArgs{{"--listen"}, "needs a value"},
                    BadArgs{{"--listen", "localhost"}, "HOST:PORT"},
                    BadArgs{{"--listen", "h:70000"}, "HOST:PORT"},
                    BadArgs{{"--listen", "h:-1"}, "HOST:PORT"},
                    BadArgs{{"--tls-cert", "c.pem"}, "go together"},
                    BadArgs{{"--tls-key", "k.pem"}, "go together"},
                    BadArgs{{"--user", "waytoolong"}, "1 to 8"}, BadArgs{{"--user", ""}, "1 to 8"},
                    BadArgs{{"--password", "a b"}, "without blanks"},
                    BadArgs{{"--lu", "1BAD"}, "--lu"}, BadArgs{{"--delay", "soon"}, "--delay"},
                    BadArgs{{"--delay", "60001"}, "--delay"}));

}  // namespace
}  // namespace demohost
