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
  EXPECT_EQ(o.config.idleMs, 15 * 60 * 1000);
  EXPECT_EQ(o.config.maxSessions, 10000u);
  EXPECT_FALSE(o.help);
  EXPECT_FALSE(o.version);
}

// The getopt_long forms: a value after "=" or as the next argument, unique abbreviations, -h.
TEST(HostOptions, LongOptionFormsAllWork) {
  struct Form {
    std::vector<std::string> args;
    std::string host;
    uint16_t port;
    int64_t idleMs;
  };
  // An empty host, as in ":992", keeps the default address. Minutes may have a fraction: 0.05 *
  // 60000 is 3000 ms and 2.5 * 60000 is 150000. "--lis" is long enough to tell --listen from --lu,
  // and a bare "--" with nothing after it is accepted.
  for (const Form& f : {Form{{"--listen=10.0.0.1:23"}, "10.0.0.1", 23, 900000},
                        Form{{"--listen", "10.0.0.1:23"}, "10.0.0.1", 23, 900000},
                        Form{{"--lis=:992", "--idle=0.05"}, "127.0.0.1", 992, 3000},
                        Form{{"--idle", "1440"}, "127.0.0.1", 3270, 1440 * 60000},
                        Form{{
                                 "--idle=2.5",
                                 "--",
                             },
                             "127.0.0.1",
                             3270,
                             150000}}) {
    // New options for each form, so no value can be left over from the one before.
    ProgramOptions o;
    std::string error;
    ASSERT_TRUE(parseProgramOptions(f.args, o, error)) << f.args[0] << ": " << error;
    EXPECT_EQ(o.host, f.host) << f.args[0];
    EXPECT_EQ(o.port, f.port) << f.args[0];
    EXPECT_EQ(o.config.idleMs, f.idleMs) << f.args[0];
  }
  for (const char* help : {"-h", "--help", "--he"}) {
    ProgramOptions o;
    std::string error;
    ASSERT_TRUE(parseProgramOptions({help}, o, error)) << help << ": " << error;
    EXPECT_TRUE(o.help) << help;
  }
  ProgramOptions o;
  std::string error;
  ASSERT_TRUE(parseProgramOptions({"--version"}, o, error)) << error;
  EXPECT_TRUE(o.version);
  // Parses into the same object as the call above; only the fields set by these two options are
  // checked afterwards.
  ASSERT_TRUE(parseProgramOptions({"--password=s3cret", "--user=alice"}, o, error)) << error;
  EXPECT_EQ(o.config.logon.password, "s3cret");
  EXPECT_EQ(o.config.logon.user, "alice");
}

TEST(HostOptions, ThePasswordArgumentIsKnownInEveryForm) {
  // An abbreviation counts, and so does an argument with the value attached, since just the part
  // before "=" is compared with the name.
  for (const char* arg : {"--password", "--password=x", "--pass", "--p=x"})
    EXPECT_TRUE(namesPassword(arg)) << arg;
  // A longer name, a single dash or missing dashes do not count, nor does the name of the option
  // when it appears as another option's value.
  for (const char* arg : {"--", "-p", "--user", "--passwordx", "password", "--listen=--password"})
    EXPECT_FALSE(namesPassword(arg)) << arg;
}

TEST(HostOptions, EveryOptionIsRead) {
  ProgramOptions o;
  std::string error;
  ASSERT_TRUE(parseProgramOptions(
      {"--listen", "[::1]:0", "--tls-cert", "c.pem", "--tls-key", "k.pem", "--user", "alice",
       "--password", "Se-cret", "--lu", "lu1,lu2", "--delay", "250", "--max", "20000", "--help"},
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
  EXPECT_EQ(o.config.maxSessions, 20000u);
  EXPECT_TRUE(o.help);
}

TEST(HostOptions, TheRelayOptionsAreRead) {
  ProgramOptions o;
  std::string error;
  ASSERT_TRUE(
      parseProgramOptions({"--record", "logon.rec", "--upstream=tn3270s://mvs.example.com:992",
                           "--upstream-cafile", "ca.pem", "--upstream-verify=no", "--upstream-cert",
                           "me.pem", "--upstream-key=me.key", "--record-secrets"},
                          o, error))
      << error;
  EXPECT_EQ(o.recordFile, "logon.rec");
  EXPECT_TRUE(o.upstream.tls);
  EXPECT_EQ(o.upstream.host, "mvs.example.com");
  EXPECT_EQ(o.upstream.port, 992);
  EXPECT_EQ(o.upstreamTls.caFile, "ca.pem");
  EXPECT_FALSE(o.upstreamTls.verify);
  EXPECT_EQ(o.upstreamTls.certFile, "me.pem");
  EXPECT_EQ(o.upstreamTls.keyFile, "me.key");
  EXPECT_TRUE(o.recordSecrets);
  ProgramOptions plain;
  ASSERT_TRUE(parseProgramOptions({"--record=a.rec", "--upstream", "tn3270://h:23"}, plain, error));
  EXPECT_FALSE(plain.upstream.tls);
  EXPECT_TRUE(plain.upstreamTls.verify);
  EXPECT_FALSE(plain.recordSecrets);
}

TEST(HostOptions, ReplayOptionsAreRead) {
  ProgramOptions o;
  std::string error;
  ASSERT_TRUE(parseProgramOptions(
      {"--replay", "a.rec", "--replay=b.rec", "--strict", "--pace", "recorded"}, o, error))
      << error;
  EXPECT_EQ(o.replay, (std::vector<std::string>{"a.rec", "b.rec"}));
  EXPECT_TRUE(o.strict);
  EXPECT_TRUE(o.paceRecorded);
  ProgramOptions c;
  ASSERT_TRUE(parseProgramOptions({"--check", "a.rec"}, c, error)) << error;
  EXPECT_EQ(c.check, "a.rec");
  EXPECT_FALSE(c.paceRecorded);
}

// Arguments that must fail, with a piece of text that the error has to contain.
struct BadArgs {
  std::vector<std::string> args;
  const char* mentions;
};

class BadHostOptions : public testing::TestWithParam<BadArgs> {};

// Looks for part of the message, so its wording can change around the words that tell the user
// what is wrong.
TEST_P(BadHostOptions, AreRefusedWithAClearMessage) {
  ProgramOptions o;
  std::string error;
  EXPECT_FALSE(parseProgramOptions(GetParam().args, o, error));
  EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadHostOptions,
    testing::Values(
        BadArgs{{"--bogus"}, "unknown option"}, BadArgs{{"--listen"}, "needs a value"},
        BadArgs{{"--listen", "localhost"}, "HOST:PORT"},
        BadArgs{{"--listen", "h:70000"}, "HOST:PORT"}, BadArgs{{"--listen", "h:-1"}, "HOST:PORT"},
        BadArgs{{"--tls-cert", "c.pem"}, "go together"},
        BadArgs{{"--tls-key", "k.pem"}, "go together"}, BadArgs{{"--user", "waytoolong"}, "1 to 8"},
        BadArgs{{"--user", ""}, "1 to 8"}, BadArgs{{"--password", "a b"}, "without blanks"},
        BadArgs{{"--lu", "1BAD"}, "--lu"}, BadArgs{{"--delay", "soon"}, "--delay"},
        BadArgs{{"--delay", "60001"}, "--delay"}, BadArgs{{"--delay=soon"}, "--delay wants"},
        BadArgs{{"--idle", "0"}, "--idle wants minutes"},
        BadArgs{{"--idle=1441"}, "--idle wants minutes"},
        BadArgs{{"--idle", "-1"}, "--idle wants minutes"},
        BadArgs{{"--idle", "soon"}, "--idle wants minutes"},
        BadArgs{{"--idle", "5m"}, "--idle wants minutes"},
        BadArgs{{"--idle"}, "--idle needs a value"},
        BadArgs{{"--max-sessions", "0"}, "--max-sessions wants a number from 1 to 1000000"},
        BadArgs{{"--max-sessions=1000001"}, "--max-sessions wants a number"},
        BadArgs{{"--max-sessions", "many"}, "--max-sessions wants a number"},
        BadArgs{{"--help=x"}, "unknown option \"--help\""},
        BadArgs{{"-x"}, "unknown option \"-x\""},
        BadArgs{{"--l=x"}, "unknown option \"--l\""},  // --listen or --lu
        BadArgs{{"stray"}, "unexpected argument \"stray\""},
        BadArgs{{"--", "stray"}, "unexpected argument \"stray\""},
        BadArgs{{"--record", "a.rec"}, "--record needs --upstream"},
        BadArgs{{"--upstream", "tn3270://h:23"}, "--upstream needs --record"},
        BadArgs{{"--record-secrets"}, "--record-secrets needs --record"},
        BadArgs{{"--upstream-cafile", "ca.pem"}, "--upstream-cafile needs --record"},
        BadArgs{{"--record=a", "--upstream", "h:23"}, "--upstream: not a tn3270://"},
        BadArgs{{"--record=a", "--upstream=tn3270://h:23", "--upstream-verify=maybe"},
                "--upstream-verify wants yes or no"},
        BadArgs{
            {"--record=a", "--upstream=tn3270://h:23", "--tls-cert=c", "--tls-key=k", "--starttls"},
            "--starttls does not go with --record"},
        BadArgs{{"--strict"}, "--strict goes with --replay"},
        BadArgs{{"--pace=recorded"}, "--pace goes with --replay"},
        BadArgs{{"--replay=a.rec", "--pace=fast"}, "--pace wants recorded or none"},
        BadArgs{{"--replay=a.rec", "--tls-cert=c", "--tls-key=k", "--starttls"},
                "not --starttls"}));

}  // namespace
}  // namespace demohost
