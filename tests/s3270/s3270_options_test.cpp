#include "s3270/s3270_options.h"

#include <gtest/gtest.h>

#include "s3270/xrm_resources.h"

namespace {

std::optional<s3270::Options> parse(std::vector<std::string> args,
                                    std::vector<std::string>* errors) {
  return s3270::parseOptions(args, "talvor-s3270", errors);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(S3270Options, MapOptionsAndResourcesOntoTheSession) {
  std::vector<std::string> errors;
  std::optional<s3270::Options> o = parse({"-codepage",
                                           "273",
                                           "-noverifycert",
                                           "-accepthostname",
                                           "DNS:mvs.example.com",
                                           "-cafile",
                                           "/etc/ca.pem",
                                           "-certfile",
                                           "me.pem",
                                           "-keyfile",
                                           "me.key",
                                           "-keypasswd",
                                           "string:Open Sesame",
                                           "-proxy",
                                           "socks5:proxy.example:1080",
                                           "-connecttimeout",
                                           "12",
                                           "-trace",
                                           "-tracefile",
                                           "/tmp/t.trc",
                                           "-utf8",
                                           "-loginmacro",
                                           "String(x) Enter()",
                                           "-model",
                                           "3278-5",
                                           "-scriptport",
                                           "4711",
                                           "-scriptportonce",
                                           "-script",
                                           "host.example"},
                                          &errors);
  ASSERT_TRUE(o) << joined(errors);
  EXPECT_EQ(o->session.codePage->number, 273);
  EXPECT_FALSE(o->session.tls.verify);
  EXPECT_EQ(o->session.tls.acceptHostname, "mvs.example.com");
  EXPECT_EQ(o->session.tls.caFile, "/etc/ca.pem");
  EXPECT_EQ(o->session.tls.certFile, "me.pem");
  EXPECT_EQ(o->session.tls.keyFile, "me.key");
  EXPECT_EQ(o->session.tls.keyPass, "Open Sesame");
  EXPECT_FALSE(o->session.numericLock);  // s3270 types anything into a numeric field
  ASSERT_TRUE(o->session.proxy);
  EXPECT_EQ(o->session.proxy->host, "proxy.example");
  EXPECT_EQ(o->session.proxy->port, 1080);
  EXPECT_EQ(o->session.connectTimeout, std::chrono::seconds(12));
  EXPECT_TRUE(o->trace);
  EXPECT_EQ(o->traceFile, "/tmp/t.trc");
  EXPECT_TRUE(o->utf8);
  EXPECT_EQ(o->loginMacro, "String(x) Enter()");
  EXPECT_EQ(o->session.model.number, 5);
  EXPECT_FALSE(o->session.model.color);
  ASSERT_TRUE(o->scriptPort);
  EXPECT_EQ(o->scriptPort->host, "127.0.0.1");
  EXPECT_EQ(o->scriptPort->port, 4711);
  EXPECT_TRUE(o->scriptPortOnce);
  EXPECT_EQ(o->host, "host.example");
  EXPECT_TRUE(o->warnings.empty());

  o = parse({"-xrm", "s3270.unlockDelay: False", "-xrm", "*codePage: 1047", "-xrm",
             "s3270.verifyHostCert: false", "-xrm", "s3270.connectTimeout:7", "-xrm",
             "s3270.TRACE: on", "-xrm", "*traceFile: x.trc", "-xrm", "s3270.model: 3279-2", "-xrm",
             "*keyPasswd: file:/home/me/pass", "-xrm", "s3270.numericLock: true"},
            &errors);
  ASSERT_TRUE(o) << joined(errors);
  EXPECT_EQ(o->session.codePage->number, 1047);
  EXPECT_FALSE(o->session.tls.verify);
  EXPECT_EQ(o->session.connectTimeout, std::chrono::seconds(7));
  EXPECT_TRUE(o->trace);
  EXPECT_EQ(o->traceFile, "x.trc");
  EXPECT_EQ(o->session.model.number, 2);
  EXPECT_EQ(o->session.tls.keyPassFile, "/home/me/pass");
  EXPECT_TRUE(o->session.numericLock);
  EXPECT_TRUE(o->warnings.empty()) << joined(o->warnings);
}

// The last of -noverifycert and -verifycert counts, as in s3270.
TEST(S3270Options, VerifyCertTurnsTheCheckBackOn) {
  std::vector<std::string> errors;
  std::optional<s3270::Options> o = parse({"-noverifycert", "-verifycert"}, &errors);
  ASSERT_TRUE(o) << joined(errors);
  EXPECT_TRUE(o->session.tls.verify);
  o = parse({"-verifycert", "-noverifycert"}, &errors);
  ASSERT_TRUE(o) << joined(errors);
  EXPECT_FALSE(o->session.tls.verify);
}

// Resources it cannot use are reported, as s3270 words it, and the program goes on.
TEST(S3270Options, ReportsResourcesItCannotUse) {
  const std::pair<const char*, const char*> cases[] = {
      {"s3270.fooBar: 1", "Warning: -xrm: Unknown resource name: fooBar"},
      {"*fooBar:1", "Warning: -xrm: Unknown resource name: fooBar"},
      {"garbage",
       "Warning: -xrm: Invalid resource syntax 'garbag', name must begin with "
       "'s3270.', '*'"},
      {"x3270.trace: true",
       "Warning: -xrm: Invalid resource syntax 'x3270.', name must begin "
       "with 's3270.', '*'"},
      {"s3270.trace", "Warning: -xrm: Invalid resource syntax, missing ':'"},
      {"s3270.trace: yes", "Warning: -xrm value must be true or false"},
      {"s3270.trace: true  ", "Warning: -xrm value must be true or false"},
      {"s3270.connectTimeout: 12x", "Warning: -xrm: Invalid Integer value: 12x"},
  };
  for (const auto& [resource, want] : cases) {
    std::vector<std::string> errors;
    std::optional<s3270::Options> o = parse({"-xrm", resource}, &errors);
    ASSERT_TRUE(o) << resource << ": " << joined(errors);
    EXPECT_EQ(joined(o->warnings), std::string(want) + "\n") << resource;
    EXPECT_FALSE(o->trace) << resource;
  }
}

TEST(S3270Options, RefusesValuesItCannotTake) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"-codepage", "bogus"}, "Cannot find code page \"bogus\""},
      {{"-xrm", "s3270.codePage: bogus"}, "Cannot find code page \"bogus\""},
      {{"-model", "9"}, "Invalid model number: 9"},
      {{"-port", "0"}, "Invalid port: 0"},
      {{"-scriptport", "unix:"}, "Invalid script port value 'unix:'"},
      {{"-connecttimeout", "0"},
       "-connecttimeout: timeout takes seconds from 1 to 3600, not \"0\""},
      {{"-proxy", "nowhere"}, "-proxy: expected TYPE:HOST:PORT, not \"nowhere\""},
      {{"-proxy", "gopher:proxy.example:70"}, "Invalid proxy type 'gopher'"},
      {{"-cafile"}, "Missing value for '-cafile'"},
      // The value is a password: the error does not show it.
      {{"-keypasswd", "Open Sesame"}, "-keypasswd: expected file:NAME or string:TEXT"},
      {{"-xrm"}, "Missing value for '-xrm'"},
  };
  for (const auto& [args, want] : cases) {
    std::vector<std::string> errors;
    EXPECT_FALSE(parse(args, &errors)) << want;
    EXPECT_EQ(joined(errors), std::string(want) + "\n");
  }
}

TEST(S3270Options, ReadsBooleanResourcesAsS3270Does) {
  for (const char* yes : {"true", "True", "TRUE", "on", "ON", "1"})
    EXPECT_EQ(s3270::resourceBoolean(yes), true) << yes;
  for (const char* no : {"false", "False", "off", "Off", "0"})
    EXPECT_EQ(s3270::resourceBoolean(no), false) << no;
  for (const char* neither : {"yes", "no", "", "2", " true"})
    EXPECT_EQ(s3270::resourceBoolean(neither), std::nullopt) << neither;
}

}  // namespace
