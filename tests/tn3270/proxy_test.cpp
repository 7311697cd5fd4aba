#include "tn3270/proxy.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/hex.h"

namespace tn3270 {
namespace {

using test::hex;

std::vector<uint8_t> bytes(std::string_view text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Plays a proxy's answer followed by what the host says first, reading as the connection
// does (never more than bytesWanted at a time); returns what is left unread for the host.
std::string play(ProxyHandshake& h, const std::vector<uint8_t>& stream) {
  std::size_t at = 0;
  while (h.state() == ProxyHandshake::State::Running && at < stream.size()) {
    std::size_t n = std::min(h.bytesWanted(), stream.size() - at);
    h.feed(std::span(stream).subspan(at, n));
    at += n;
  }
  return std::string(stream.begin() + long(at), stream.end());
}

struct UrlCase {
  const char* url;
  ProxyKind kind;
  const char* host;
  uint16_t port;
  const char* user;
  const char* password;
};

class ProxyUrlTest : public testing::TestWithParam<UrlCase> {};

TEST_P(ProxyUrlTest, Parses) {
  std::string error;
  auto p = parseProxy(GetParam().url, &error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->kind, GetParam().kind);
  EXPECT_EQ(p->host, GetParam().host);
  EXPECT_EQ(p->port, GetParam().port);
  EXPECT_EQ(p->user, GetParam().user);
  EXPECT_EQ(p->password, GetParam().password);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, ProxyUrlTest,
    testing::Values(
        UrlCase{"http://proxy:8080", ProxyKind::Http, "proxy", 8080, "", ""},
        UrlCase{"http://proxy", ProxyKind::Http, "proxy", 3128, "", ""},
        UrlCase{"http://me:s%40cret:x@proxy:1/", ProxyKind::Http, "proxy", 1, "me", "s@cret:x"},
        UrlCase{"socks4a://ident@10.0.0.1:1080", ProxyKind::Socks4a, "10.0.0.1", 1080, "ident", ""},
        UrlCase{"socks5://[::1]:9050", ProxyKind::Socks5, "::1", 9050, "", ""},
        UrlCase{"socks5://me:pw@h", ProxyKind::Socks5, "h", 1080, "me", "pw"}));

TEST(ProxyUrl, MistakesAreNamedWithoutThePassword) {
  struct Bad {
    const char* url;
    const char* error;
  };
  for (Bad b :
       {Bad{"ftp://h:1", "proxy is not http://, socks4a:// or socks5://HOST:PORT"},
        Bad{"h:1", "proxy is not http://, socks4a:// or socks5://HOST:PORT"},
        Bad{"http://:1", "no valid proxy host name"}, Bad{"http://h:0", "invalid proxy port \"0\""},
        Bad{"http://h:99999", "invalid proxy port \"99999\""},
        Bad{"http://h:", "invalid proxy port \"\""},
        Bad{"socks5://[::1", "unclosed [ in the proxy's address"},
        Bad{"http://:topsecret@h:1", "proxy credentials are not USER:PASSWORD@ (with %XX escapes)"},
        Bad{"http://me:top%4@h:1", "proxy credentials are not USER:PASSWORD@ (with %XX escapes)"},
        Bad{"socks4a://me:topsecret@h:1", "a SOCKS4a proxy takes a user name but no password"}}) {
    std::string error;
    EXPECT_FALSE(parseProxy(b.url, &error)) << b.url;
    EXPECT_EQ(error, b.error) << b.url;
  }
}

TEST(ProxyUrl, DescriptionNeverShowsThePassword) {
  std::string error;
  EXPECT_EQ(describeProxy(*parseProxy("socks5://me:topsecret@proxy:1080", &error)),
            "socks5://me@proxy:1080");
  EXPECT_EQ(describeProxy(*parseProxy("http://[::1]:8080", &error)), "http://[::1]:8080");
}

TEST(HttpConnect, AsksForTheHostAndStopsAtTheEndOfTheAnswer) {
  std::string error;
  ProxyHandshake h(*parseProxy("http://me:secret@proxy:8080", &error), "mvs.example", 992);
  EXPECT_EQ(h.takeOutput(), bytes("CONNECT mvs.example:992 HTTP/1.1\r\n"
                                  "Host: mvs.example:992\r\n"
                                  "Proxy-Authorization: Basic bWU6c2VjcmV0\r\n\r\n"));
  std::string left = play(h, bytes("HTTP/1.1 200 Connection established\r\n"
                                   "Proxy-agent: x\r\n\r\n\xff\xfd\x28"));
  EXPECT_EQ(h.state(), ProxyHandshake::State::Done);
  EXPECT_EQ(left, "\xff\xfd\x28") << "the host's first bytes stay unread";
}

TEST(HttpConnect, AnIpv6HostIsBracketed) {
  std::string error;
  ProxyHandshake h(*parseProxy("http://p:1", &error), "::1", 23);
  EXPECT_EQ(h.takeOutput(), bytes("CONNECT [::1]:23 HTTP/1.1\r\nHost: [::1]:23\r\n\r\n"));
}

struct AnswerCase {
  const char* proxy;
  std::vector<uint8_t> answer;
  const char* failure;
};

class ProxyRefusalTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(ProxyRefusalTest, FailsWithTheReason) {
  std::string error;
  ProxyHandshake h(*parseProxy(GetParam().proxy, &error), "host.example", 23);
  h.takeOutput();
  // A SOCKS5 proxy that picks no-auth or user/pass is answered before its final reply.
  play(h, GetParam().answer);
  EXPECT_EQ(h.state(), ProxyHandshake::State::Failed);
  EXPECT_EQ(h.failure(), GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ProxyRefusalTest,
    testing::Values(
        AnswerCase{"http://p:1", bytes("HTTP/1.0 407 Proxy Authentication Required\r\n\r\n"),
                   "refused: 407 Proxy Authentication Required"},
        AnswerCase{"http://p:1", bytes("HTTP/1.1 403 Forbidden\r\nX: y\r\n\r\n"),
                   "refused: 403 Forbidden"},
        AnswerCase{"http://p:1", bytes("SSH-2.0-OpenSSH_9.2\r\n\r\n"),
                   "answered something that is not HTTP"},
        AnswerCase{"http://p:1", std::vector<uint8_t>(20000, 'x'),
                   "answered with more than 16 KiB of headers"},
        AnswerCase{"socks4a://p:1", hex("00 5B 00 00 00 00 00 00"),
                   "refused: request rejected or failed"},
        AnswerCase{"socks4a://p:1", hex("05 00 00 00 00 00 00 00"),
                   "answered something that is not SOCKS4"},
        AnswerCase{"socks5://p:1", hex("05 FF"), "refused: it asks for a user name and password"},
        AnswerCase{"socks5://p:1", hex("05 02"), "refused: it asks for a user name and password"},
        AnswerCase{"socks5://me:pw@p:1", hex("05 FF"),
                   "refused: it accepts none of the ways to log on offered"},
        AnswerCase{"socks5://me:pw@p:1", hex("05 02 01 01"), "refused the user name and password"},
        // The version byte of each answer is checked: a method or logon answer of another
        // protocol is not taken for an acceptance (and then waited on for the final reply).
        AnswerCase{"socks5://p:1", hex("04 00"), "answered something that is not SOCKS5"},
        AnswerCase{"socks5://p:1", hex("00 00"), "answered something that is not SOCKS5"},
        AnswerCase{"socks5://me:pw@p:1", hex("04 02"), "answered something that is not SOCKS5"},
        AnswerCase{"socks5://me:pw@p:1", hex("05 02 05 00"),
                   "answered the user name and password with something that is not SOCKS5"},
        AnswerCase{"socks5://me:pw@p:1", hex("05 02 00 00"),
                   "answered the user name and password with something that is not SOCKS5"},
        AnswerCase{"socks5://p:1", hex("05 00 05 04 00 01 00 00 00 00 00 00"),
                   "refused: host unreachable"},
        AnswerCase{"socks5://p:1", hex("05 00 05 05 00 01 00"),
                   "refused: connection refused by the host"},
        AnswerCase{"socks5://p:1", hex("05 00 05 00 00 07 00"),
                   "answered something that is not SOCKS5"},
        AnswerCase{"socks5://p:1", hex("48 54"), "answered something that is not SOCKS5"}));

TEST(Socks4a, SendsTheNameForTheProxyToResolveAndAnAddressAsIs) {
  std::string error;
  ProxyHandshake byName(*parseProxy("socks4a://ident@p:1", &error), "mvs", 23);
  EXPECT_EQ(byName.takeOutput(), hex("04 01 00 17 00 00 00 01 69 64 65 6E 74 00 6D 76 73 00"));
  EXPECT_EQ(play(byName, hex("00 5A 00 00 00 00 00 00 FF FD")), "\xff\xfd");
  EXPECT_EQ(byName.state(), ProxyHandshake::State::Done);
  ProxyHandshake byAddress(*parseProxy("socks4a://p:1", &error), "10.1.2.3", 992);
  EXPECT_EQ(byAddress.takeOutput(), hex("04 01 03 E0 0A 01 02 03 00"));
  ProxyHandshake v6(*parseProxy("socks4a://p:1", &error), "::1", 23);
  EXPECT_EQ(v6.state(), ProxyHandshake::State::Failed);
}

TEST(Socks5, LogsOnWhenAskedAndConnectsByName) {
  std::string error;
  ProxyHandshake h(*parseProxy("socks5://me:secret@p:1", &error), "mvs", 23);
  EXPECT_EQ(h.takeOutput(), hex("05 02 00 02"));
  play(h, hex("05 02"));
  EXPECT_EQ(h.takeOutput(), hex("01 02 6D 65 06 73 65 63 72 65 74"));
  play(h, hex("01 00"));
  EXPECT_EQ(h.takeOutput(), hex("05 01 00 03 03 6D 76 73 00 17"));
  // The bound address as a name of 4 bytes, then the host's first bytes.
  EXPECT_EQ(play(h, hex("05 00 00 03 04 61 62 63 64 00 50 FF FD")), "\xff\xfd");
  EXPECT_EQ(h.state(), ProxyHandshake::State::Done);
}

TEST(Socks5, AddressesGoAsAddresses) {
  std::string error;
  ProxyHandshake v4(*parseProxy("socks5://p:1", &error), "127.0.0.1", 3270);
  EXPECT_EQ(v4.takeOutput(), hex("05 01 00"));
  play(v4, hex("05 00"));
  EXPECT_EQ(v4.takeOutput(), hex("05 01 00 01 7F 00 00 01 0C C6"));
  EXPECT_EQ(play(v4, hex("05 00 00 04 00000000000000000000000000000001 0C C6 FF")), "\xff");
  EXPECT_EQ(v4.state(), ProxyHandshake::State::Done);
  ProxyHandshake v6(*parseProxy("socks5://p:1", &error), "::1", 23);
  v6.takeOutput();
  play(v6, hex("05 00"));
  EXPECT_EQ(v6.takeOutput(), hex("05 01 00 04 00000000000000000000000000000001 00 17"));
}

}  // namespace
}  // namespace tn3270
