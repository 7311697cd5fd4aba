#include "term/term_options.h"

#include <gtest/gtest.h>

namespace term {
namespace {

TEST(TermOptions, SessionOptionsWithTheTableWords) {
  TermOptions o;
  std::string error;
  // Both spellings are covered, "--name value" and "--name=value". The assertion stops the test on
  // failure, before codePage is dereferenced.
  ASSERT_TRUE(
      parseTermOptions({"--model", "3279-4-E", "--codepage=1141", "--lu", "LU7", "--cafile",
                        "ca.pem", "--verify", "no", "--timeout", "5", "tn3270s://example.net"},
                       o, error))
      << error;
  EXPECT_EQ(o.session.model.number, 4);
  EXPECT_EQ(o.session.codePage->number, 1141);
  EXPECT_EQ(o.session.lu, "LU7");
  EXPECT_EQ(o.session.tls.caFile, "ca.pem");
  EXPECT_FALSE(o.session.tls.verify);
  EXPECT_EQ(o.session.connectTimeout, std::chrono::seconds(5));
  EXPECT_TRUE(o.target.tls);
  EXPECT_EQ(o.target.host, "example.net");
  // The address has no port, so 992 comes from the tn3270s scheme, as does the TLS flag.
  EXPECT_EQ(o.target.port, 992);
  EXPECT_EQ(o.where, "tn3270s://example.net");
}

TEST(TermOptions, BadCommandLinesSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{}, "no session given (a session letter A to Z, tn3270://HOST:PORT or tn3270s://HOST:PORT)"},
      {{"--model", "3279-4", "A"},
       "session A takes its options from the session table, not from the command line"},
      {{"-r", "tn3270://h"}, "-r is for a session of the table, which the agent holds"},
      {{"1"}, "not a tn3270:// or tn3270s:// address: 1"},
      {{"A", "B"}, "one session only, not also \"B\""},
      {{"--model", "3279-9", "tn3270://h"},
       "--model: unknown model \"3279-9\" (3278-2 ... 3279-5, optionally -E)"},
      {{"--colour", "red", "tn3270://h"}, "--colour: unknown option \"colour\""},
      {{"tn3270://h", "--lu"}, "--lu wants a value"},
      {{"--lu=", "tn3270://h"}, "--lu wants a value"},
      {{"-x", "tn3270://h"}, "unknown option \"-x\""},
      {{"--share", "yes", "tn3270://h"}, "--share belongs in the session table"},
      {{"tn3270://h", "tn3270://g"}, "one session only, not also \"tn3270://g\""},
      {{"telnet://h"}, "not a tn3270:// or tn3270s:// address: telnet://h"},
      {{"--timeout", "0", "tn3270://h"},
       "--timeout: timeout takes seconds from 1 to 3600, not \"0\""},
  };
  for (const Case& c : cases) {
    TermOptions o;
    std::string error;
    EXPECT_FALSE(parseTermOptions(c.args, o, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(TermOptions, ASessionOfTheTableReadOnlyOrNot) {
  TermOptions o;
  std::string error;
  ASSERT_TRUE(parseTermOptions({"-r", "B"}, o, error)) << error;
  EXPECT_EQ(o.shared, 'B');
  EXPECT_TRUE(o.readOnly);
  TermOptions plain;
  ASSERT_TRUE(parseTermOptions({"A"}, plain, error)) << error;
  EXPECT_EQ(plain.shared, 'A');
  EXPECT_FALSE(plain.readOnly);
  TermOptions target;
  ASSERT_TRUE(parseTermOptions({"tn3270://h"}, target, error)) << error;
  EXPECT_EQ(target.shared, 0);
  EXPECT_FALSE(target.reconnect);
}

TEST(TermOptions, ReconnectIsForBothKindsOfSession) {
  for (const char* where : {"A", "tn3270://h"}) {
    TermOptions o;
    std::string error;
    ASSERT_TRUE(parseTermOptions({"--reconnect", where}, o, error)) << error;
    EXPECT_TRUE(o.reconnect) << where;
  }
}

TEST(TermOptions, HelpAndVersionNeedNoSession) {
  TermOptions o;
  std::string error;
  ASSERT_TRUE(parseTermOptions({"--help"}, o, error));
  EXPECT_TRUE(o.help);
  TermOptions v;
  ASSERT_TRUE(parseTermOptions({"--version"}, v, error)) << error;
  EXPECT_TRUE(v.version);
}

// A small letter names the same session, as EHLLAPI takes it.
TEST(TermOptions, ASmallLetterIsTheSession) {
  for (const char* letter : {"a", "A"}) {
    TermOptions o;
    std::string error;
    ASSERT_TRUE(parseTermOptions({"-r", letter}, o, error)) << error;
    EXPECT_EQ(o.shared, 'A') << letter;
  }
  TermOptions z;
  std::string error;
  ASSERT_TRUE(parseTermOptions({"z"}, z, error)) << error;
  EXPECT_EQ(z.shared, 'Z');
}

}  // namespace
}  // namespace term
