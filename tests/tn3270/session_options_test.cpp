/*
 * Checks the two text parsers that a session's options start from: one turns a URL into host, port
 * and TLS choice, the other turns a model name into terminal type and screen size. Both return an
 * empty optional for text they refuse, and the URL parser also fills in an error text.
 */
#include "tn3270/session_options.h"

#include <gtest/gtest.h>

namespace tn3270 {
namespace {

struct TargetCase {
  const char* url;
  bool ok;
  bool tls;
  const char* host;
  uint16_t port;
};

// The scheme alone sets the default port: 23 for plain, 992 for TLS. Brackets around an IPv6
// address are stripped from the host, and one slash after the port is accepted.
class TargetParsing : public testing::TestWithParam<TargetCase> {};

TEST_P(TargetParsing, GivesHostPortAndScheme) {
  const TargetCase& c = GetParam();
  std::string error;
  std::optional<Target> t = parseTarget(c.url, &error);
  // Must be an ASSERT: the checks below dereference the optional.
  ASSERT_EQ(t.has_value(), c.ok) << c.url << ": " << error;
  // For refused URLs the host and port in the table are fillers and are not compared.
  if (!c.ok) {
    EXPECT_FALSE(error.empty());
    return;
  }
  EXPECT_EQ(t->tls, c.tls);
  EXPECT_EQ(t->host, c.host);
  EXPECT_EQ(t->port, c.port);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, TargetParsing,
    testing::Values(TargetCase{"tn3270://mvs.example.com", true, false, "mvs.example.com", 23},
                    TargetCase{"tn3270s://mvs.example.com", true, true, "mvs.example.com", 992},
                    TargetCase{"tn3270://127.0.0.1:3270", true, false, "127.0.0.1", 3270},
                    TargetCase{"tn3270s://[::1]:4992/", true, true, "::1", 4992},
                    TargetCase{"tn3270://[::1]", true, false, "::1", 23},
                    TargetCase{"telnet://host", false, false, "", 0},
                    TargetCase{"tn3270://host:0", false, false, "", 0},
                    TargetCase{"tn3270://host:70000", false, false, "", 0},
                    TargetCase{"tn3270://host:23x", false, false, "", 0},
                    TargetCase{"tn3270://host:", false, false, "", 0},
                    TargetCase{"tn3270://", false, false, "", 0},
                    TargetCase{"tn3270://[::1", false, false, "", 0},
                    TargetCase{"tn3270://user@host", false, false, "", 0}));

TEST(ModelParsing, KnowsEveryModelAndItsSizes) {
  struct {
    const char* text;
    const char* type;
    uint16_t rows, cols;
  } cases[] = {{"3278-2", "IBM-3278-2", 24, 80},
               {"3279-3-E", "IBM-3279-3-E", 32, 80},
               {"IBM-3278-4-E", "IBM-3278-4-E", 43, 80},
               {"3279-5", "IBM-3279-5", 27, 132}};
  for (const auto& c : cases) {
    std::optional<Model> m = parseModel(c.text);
    ASSERT_TRUE(m) << c.text;
    EXPECT_EQ(m->terminalType(), c.type);
    EXPECT_EQ(m->alternateRows(), c.rows);
    EXPECT_EQ(m->alternateCols(), c.cols);
  }
  // For TN3270E the 3279 is named as a 3278, while the model number and the -E stay.
  EXPECT_EQ(parseModel("3279-2-E")->tn3270eDeviceType(), "IBM-3278-2-E");
  // Refused in turn: unknown type, model number out of range, unknown suffix, no model number,
  // empty text.
  for (const char* bad : {"3270-2", "3279-6", "3279-2-X", "3279", ""}) {
    EXPECT_FALSE(parseModel(bad)) << bad;
  }
}

}  // namespace
}  // namespace tn3270
