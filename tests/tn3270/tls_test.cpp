// TLS against a small server in the test, with a CA made at test time by the openssl tool.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/poll_wait.h"
#include "tests/support/hex.h"
#include "tn3270/session.h"

namespace tn3270 {
namespace {

using namespace std::chrono_literals;

// Directory of the keys and certificates. makeCertificates sets it, and the servers and tests
// below read their files from it.
std::string dir;

// A CA, a server certificate for localhost/127.0.0.1, one for another name only, one from a
// CA the client does not know, and a client certificate.
void makeCertificates() {
  dir = testing::TempDir() + "tn3270_tls_" + std::to_string(::getpid());
  // The directory comes in as the variable D, and q runs a command without its output. sign makes
  // a key and a request, and has the named CA sign it with the given alternative names, which are
  // what a client compares with the host. rehash adds the hash-named links by which OpenSSL finds
  // a CA in a directory. The three passphrase files hold the right one, a wrong one, and the right
  // one in a file that others can read.
  std::string script = R"(set -e
mkdir -p "$D" && cd "$D"
q() { "$@" >/dev/null 2>&1; }
q openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=TestCA
q openssl req -x509 -newkey rsa:2048 -nodes -keyout other-ca.key -out other-ca.pem -days 2 -subj /CN=OtherCA
sign() {  # name ca san
  q openssl req -newkey rsa:2048 -nodes -keyout $1.key -out $1.csr -subj /CN=$1
  printf 'subjectAltName=%s\n' "$3" > $1.ext
  q openssl x509 -req -in $1.csr -CA $2.pem -CAkey $2.key -CAcreateserial -out $1.pem -days 2 -extfile $1.ext
}
sign good ca 'DNS:localhost,IP:127.0.0.1'
sign wrongname ca 'DNS:other.example'
sign stranger other-ca 'DNS:localhost,IP:127.0.0.1'
sign client ca 'DNS:client'
mkdir cadir && cp ca.pem cadir/ && q openssl rehash cadir
q openssl pkey -in client.key -aes256 -passout pass:Open-Sesame -out client-encrypted.key
printf 'Open-Sesame\n' > pass.txt && chmod 600 pass.txt
printf 'Wrong\n' > wrong-pass.txt && chmod 600 wrong-pass.txt
printf 'Open-Sesame\n' > loose-pass.txt && chmod 644 loose-pass.txt
)";
  // The script goes to sh as one argument in single quotes. A single quote inside it would end
  // that argument, so each is written as '\'': close the quotes, add an escaped quote, open them
  // again.
  std::string command = "D='" + dir + "' sh -c '" + [&] {
    std::string s;
    for (char c : script) s += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return s;
  }() + "'";
  // Leaves just this function when it fails; the tests then fail on the missing files.
  ASSERT_EQ(std::system(command.c_str()), 0) << "openssl failed";
}

// How a test host begins: TLS from the first byte; plain, offering START_TLS (it checks the
// client's WILL and FOLLOWS and says FOLLOWS itself); or plain with DO TERMINAL-TYPE at once.
enum class Entry { Direct, StartTls, Plain };

// Accepts one connection, sends DO TERMINAL-TYPE inside TLS and reports what came back.
class TlsServer {
 public:
  // Listens before it returns, so a client can connect at once, even before the thread reaches
  // accept. A maxVersion of 0 leaves the library's own limit in place.
  TlsServer(const std::string& cert, bool requireClientCert, int maxVersion = 0,
            Entry entry = Entry::Direct)
      : entry_(entry) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    if (maxVersion != 0) SSL_CTX_set_max_proto_version(ctx_, maxVersion);
    SSL_CTX_use_certificate_chain_file(ctx_, (dir + "/" + cert + ".pem").c_str());
    SSL_CTX_use_PrivateKey_file(ctx_, (dir + "/" + cert + ".key").c_str(), SSL_FILETYPE_PEM);
    if (requireClientCert) {
      SSL_CTX_load_verify_locations(ctx_, (dir + "/ca.pem").c_str(), nullptr);
      // The second flag matters: with SSL_VERIFY_PEER alone, a client without a certificate would
      // still get in.
      SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    }
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, 4);
    // Holds the size of the buffer on the way in and that of the address on the way out.
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Comes last, because serve uses the context, the socket and the entry mode from this thread's
    // first moment.
    thread_ = std::thread([this] { serve(); });
  }
  // The shutdown wakes an accept that no client has reached, so that serve ends and the join can
  // return. The context is freed after the join, since serve may be using it until then. With a
  // client connected, the join waits until serve is done with it; the tests declare the server
  // before the session, so the session goes first and its end of the connection is closed.
  ~TlsServer() {
    ::shutdown(listen_, SHUT_RDWR);
    ::close(listen_);
    thread_.join();
    SSL_CTX_free(ctx_);
  }
  uint16_t port() const { return port_; }
  // Waits until serve has finished, after which the recorded strings no longer change and can be
  // read without a lock. It is empty if TLS did not come about. The empty thread put in place of
  // the joined one lets the destructor, or a second call, join again; joining a finished
  // std::thread twice throws.
  std::string answer() {
    thread_.join();
    thread_ = std::thread([] {});
    return answer_;
  }
  // The name the client sent with SNI (call after answer()).
  const std::string& serverName() const { return serverName_; }
  // What the client answered in the clear, before any TLS (call after answer()).
  const std::string& plainAnswer() const { return plainAnswer_; }

 private:
  // Gives what a single recv brings, in hex, or an empty string at the end of the stream or on an
  // error.
  std::string readSome(int fd) {
    uint8_t buf[64];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    return n > 0 ? test::toHex(std::vector<uint8_t>(buf, buf + n)) : "";
  }
  // The plain part of a connection; false when no TLS is to follow.
  bool beginPlain(int fd) {
    // DO START_TLS (2E) or DO TERMINAL-TYPE (18), depending on how the host is to begin.
    uint8_t first[] = {0xFF, 0xFD, uint8_t(entry_ == Entry::StartTls ? 0x2E : 0x18)};
    ::send(fd, first, sizeof first, 0);
    plainAnswer_ = readSome(fd);
    // The upgrade goes on only after WILL START_TLS with FOLLOWS directly behind it. A refusal
    // such as FF FC 2E ends the connection in serve, without TLS.
    if (entry_ == Entry::Plain || plainAnswer_ != "FF FB 2E FF FA 2E 01 FF F0") return false;
    // The host's own FOLLOWS is the last thing in the clear; the next bytes on the connection
    // belong to the TLS handshake.
    uint8_t follows[] = {0xFF, 0xFA, 0x2E, 0x01, 0xFF, 0xF0};
    ::send(fd, follows, sizeof follows, 0);
    return true;
  }
  // Handles one connection and then ends, so a test needs a new TlsServer for each connection it
  // makes.
  void serve() {
    int fd = ::accept(listen_, nullptr, nullptr);
    if (fd < 0) return;
    if (entry_ != Entry::Direct && !beginPlain(fd)) {
      ::close(fd);
      return;
    }
    SSL* ssl = SSL_new(ctx_);
    SSL_set_fd(ssl, fd);
    // After a failed handshake nothing is sent or read, and answer_ stays empty.
    if (SSL_accept(ssl) == 1) {
      const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
      // The name belongs to the SSL object, so it is copied before that is freed; it is null when
      // the client sent none.
      serverName_ = name ? name : "";
      uint8_t doTtype[] = {0xFF, 0xFD, 0x18};
      SSL_write(ssl, doTtype, sizeof doTtype);
      uint8_t buf[16];
      // Blocks until the client answers the DO or closes the connection.
      int n = SSL_read(ssl, buf, sizeof buf);
      if (n > 0) answer_ = test::toHex(std::vector<uint8_t>(buf, buf + n));
    }
    SSL_free(ssl);
    ::close(fd);
  }

  Entry entry_;
  SSL_CTX* ctx_;
  int listen_;
  uint16_t port_ = 0;
  std::thread thread_;
  std::string answer_;
  std::string serverName_;
  std::string plainAnswer_;
};

class Tls : public testing::Test {
 protected:
  // Test suites derived from Tls inherit this pair, so each of them makes its own certificates and
  // removes them at its end.
  static void SetUpTestSuite() { makeCertificates(); }
  static void TearDownTestSuite() { std::system(("rm -rf '" + dir + "'").c_str()); }

  // Opens a session with TLS from the first byte. On failure the result is null and error holds
  // the reason, which the tests search for the words that matter.
  std::unique_ptr<Session> connect(const std::string& host, uint16_t port, TlsOptions tls,
                                   std::string* error) {
    std::optional<Target> t = parseTarget("tn3270s://" + host + ":" + std::to_string(port), error);
    SessionOptions o;
    o.tls = std::move(tls);
    o.connectTimeout = 30s;
    return Session::open(*t, o, error);
  }
};

// Without useCa the client falls back on the system's CA store, which does not know the test CA.
// With verify off, both the CA and the name go unchecked.
struct TlsCase {
  const char* name;
  const char* serverCert;
  const char* host;
  bool useCa;
  bool verify;
  bool connects;
};

class TlsVerification : public Tls, public testing::WithParamInterface<TlsCase> {};

TEST_P(TlsVerification, AcceptsOnlyWhatItShould) {
  const TlsCase& c = GetParam();
  TlsServer server(c.serverCert, false);
  TlsOptions tls;
  if (c.useCa) tls.caFile = dir + "/ca.pem";
  tls.verify = c.verify;
  std::string error;
  std::unique_ptr<Session> s = connect(c.host, server.port(), tls, &error);
  if (!c.connects) {
    EXPECT_EQ(s, nullptr);
    // Looks for the word so that a failure of another kind, such as a refused connection, does not
    // pass as a rejected certificate.
    EXPECT_NE(error.find("certificate"), std::string::npos) << error;
    return;
  }
  ASSERT_TRUE(s) << error;
  EXPECT_TRUE(s->snapshot().oia.tls);
  // WILL TERMINAL-TYPE, the reply to the DO that the server sent once TLS was up.
  EXPECT_EQ(server.answer(), "FF FB 18");  // Telnet runs inside TLS
  // SNI carries a host name, never an address.
  EXPECT_EQ(server.serverName(), std::string(c.host) == "localhost" ? "localhost" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, TlsVerification,
    testing::Values(
        TlsCase{"GoodCertificateByName", "good", "localhost", true, true, true},
        TlsCase{"GoodCertificateByAddress", "good", "127.0.0.1", true, true, true},
        TlsCase{"WrongHostName", "wrongname", "localhost", true, true, false},
        TlsCase{"UnknownCa", "stranger", "localhost", true, true, false},
        TlsCase{"UnknownCaWithTheSystemStore", "good", "localhost", false, true, false},
        TlsCase{"VerifyNoTakesAnyCertificate", "stranger", "localhost", true, false, true},
        TlsCase{"VerifyNoTakesAWrongName", "wrongname", "localhost", false, false, true}),
    [](const testing::TestParamInfo<TlsCase>& i) { return std::string(i.param.name); });

TEST_F(Tls, PresentsAClientCertificate) {
  TlsServer server("good", true);
  TlsOptions tls;
  tls.caFile = dir + "/ca.pem";
  tls.certFile = dir + "/client.pem";
  tls.keyFile = dir + "/client.key";
  std::string error;
  std::unique_ptr<Session> s = connect("localhost", server.port(), tls, &error);
  ASSERT_TRUE(s) << error;
  // This is the real proof. In TLS 1.3 the client can finish its side of the handshake before the
  // server has checked the client certificate, so an open session alone would not show that it was
  // accepted.
  EXPECT_EQ(server.answer(), "FF FB 18");
}

TEST_F(Tls, TrustsAHashedCaDirectory) {
  TlsServer server("good", false);
  TlsOptions tls;
  // caFile is left unset, so the CA can be found through the directory alone.
  tls.caDir = dir + "/cadir";
  std::string error;
  std::unique_ptr<Session> s = connect("localhost", server.port(), tls, &error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(server.answer(), "FF FB 18");
}

// A host reached by its address whose certificate names it otherwise: accept-hostname says
// which name to accept, and SNI carries it.
TEST_F(Tls, AcceptsTheNameItIsTold) {
  TlsServer server("wrongname", false);
  TlsOptions tls;
  tls.caFile = dir + "/ca.pem";
  tls.acceptHostname = "other.example";
  std::string error;
  std::unique_ptr<Session> s = connect("127.0.0.1", server.port(), tls, &error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(server.answer(), "FF FB 18");
  EXPECT_EQ(server.serverName(), "other.example");
  // The same options against a certificate that is good for localhost: the accepted name replaces
  // the host's own name and is not added to it.
  TlsServer again("good", false);
  EXPECT_FALSE(connect("localhost", again.port(), tls, &error)) << "localhost is not accepted now";
}

TEST_F(Tls, TlsMinimumOneDotThreeRefusesAnOlderHost) {
  // The server stops at TLS 1.2 and the client starts at 1.3, so they have no version in common.
  TlsServer server("good", false, TLS1_2_VERSION);
  TlsOptions tls;
  tls.caFile = dir + "/ca.pem";
  tls.tls13Only = true;
  std::string error;
  EXPECT_FALSE(connect("localhost", server.port(), tls, &error));
  EXPECT_NE(error.find("TLS with localhost"), std::string::npos) << error;
}

struct KeyPassCase {
  const char* name;
  const char* passFile;
  const char* error;  // empty: connects
};

// The server demands a client certificate, so a connection shows that the key was decrypted and
// used.
class TlsKeyPass : public Tls, public testing::WithParamInterface<KeyPassCase> {};

TEST_P(TlsKeyPass, DecryptsTheClientKeyOnlyFromAPrivateFile) {
  TlsServer server("good", true);
  TlsOptions tls;
  tls.caFile = dir + "/ca.pem";
  tls.certFile = dir + "/client.pem";
  tls.keyFile = dir + "/client-encrypted.key";
  tls.keyPassFile = dir + "/" + GetParam().passFile;
  std::string error;
  std::unique_ptr<Session> s = connect("localhost", server.port(), tls, &error);
  // An empty error text in the table marks the case that must connect.
  if (*GetParam().error == '\0') {
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(server.answer(), "FF FB 18");
  } else {
    EXPECT_FALSE(s);
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    // The passphrase must not show up in a message. The file readable by others counts most here,
    // since it holds the right one.
    EXPECT_EQ(error.find("Open-Sesame"), std::string::npos) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, TlsKeyPass,
    testing::Values(KeyPassCase{"Private", "pass.txt", ""},
                    KeyPassCase{"ReadableByOthers", "loose-pass.txt", "that only you can read"},
                    KeyPassCase{"WrongPassphrase", "wrong-pass.txt", "does keypass= hold"},
                    KeyPassCase{"Missing", "no-such-pass.txt", "keypass: "}),
    [](const testing::TestParamInfo<KeyPassCase>& i) { return std::string(i.param.name); });

// plainAnswer is what the client sends in the clear, tlsAnswer what it sends inside TLS, and
// failure a part of the reason for the disconnect.
struct StartTlsCase {
  const char* name;
  const char* serverCert;
  bool offer;
  StartTls policy;
  const char* plainAnswer;
  const char* tlsAnswer;  // empty: no TLS
  const char* failure;    // empty: the session stays up
};

class StartTlsUpgrade : public Tls, public testing::WithParamInterface<StartTlsCase> {};

TEST_P(StartTlsUpgrade, UpgradesWithTheChecksOfDirectTls) {
  const StartTlsCase& c = GetParam();
  // Without an offer the server sends DO TERMINAL-TYPE in the clear, which a client that requires
  // TLS must leave unanswered.
  TlsServer server(c.serverCert, false, 0, c.offer ? Entry::StartTls : Entry::Plain);
  std::string error;
  std::optional<Target> t =
      parseTarget("tn3270://localhost:" + std::to_string(server.port()), &error);
  SessionOptions o;
  o.tls.caFile = dir + "/ca.pem";
  o.startTls = c.policy;
  std::unique_ptr<Session> s = Session::open(*t, o, &error);
  // The session opens in all of the cases, even where the upgrade fails, because START_TLS is
  // negotiated after the connection is made. A failure therefore shows up as a disconnect reason,
  // not as an open error.
  ASSERT_TRUE(s) << error;
  // Comes before plainAnswer(), because it waits for the server thread that writes both.
  EXPECT_EQ(server.answer(), c.tlsAnswer);
  EXPECT_EQ(server.plainAnswer(), c.plainAnswer);
  if (*c.tlsAnswer != '\0') {
    // The server has closed the connection by now, and the snapshot must still say that it used
    // TLS.
    EXPECT_TRUE(s->snapshot().oia.tls);
  }
  if (*c.failure != '\0') {
    // The condition is never true, so the wait ends when the connection is lost or after 30
    // seconds.
    s->waitUntil([](const Snapshot&) { return false; }, 30s);  // until it is disconnected
    std::string reason = s->snapshot().oia.disconnectReason;
    EXPECT_NE(reason.find(c.failure), std::string::npos) << reason;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, StartTlsUpgrade,
    testing::Values(StartTlsCase{"GoodCertificate", "good", true, StartTls::Accept,
                                 "FF FB 2E FF FA 2E 01 FF F0", "FF FB 18", ""},
                    StartTlsCase{"RequiredAndOffered", "good", true, StartTls::Require,
                                 "FF FB 2E FF FA 2E 01 FF F0", "FF FB 18", ""},
                    StartTlsCase{"WrongName", "wrongname", true, StartTls::Accept,
                                 "FF FB 2E FF FA 2E 01 FF F0", "",
                                 "START_TLS: TLS with localhost: certificate"},
                    StartTlsCase{"Refused", "good", true, StartTls::Refuse, "FF FC 2E", "", ""},
                    StartTlsCase{"RequiredButNotOffered", "good", false, StartTls::Require, "", "",
                                 "TLS was required (starttls=require) and not started: "
                                 "the host did not offer START_TLS"}),
    [](const testing::TestParamInfo<StartTlsCase>& i) { return std::string(i.param.name); });

// A session without a thread of its own, driven by a loop of the caller's: the handshake of
// tn3270s:// is the open's and the records inside TLS are the loop's; a START_TLS upgrade,
// whose handshake waits, takes the session to a thread of its own. Either way the host's
// first record inside TLS is answered.
TEST_F(Tls, ACallersLoopDrivesATlsSessionAndItsStartTls) {
  for (const Entry entry : {Entry::Direct, Entry::StartTls}) {
    const std::string scheme = entry == Entry::Direct ? "tn3270s" : "tn3270";
    SCOPED_TRACE(scheme);
    TlsServer server("good", false, 0, entry);
    std::string error;
    std::optional<Target> t =
        parseTarget(scheme + "://localhost:" + std::to_string(server.port()), &error);
    SessionOptions o;
    o.tls.caFile = dir + "/ca.pem";
    o.connectTimeout = 30s;
    o.ownThread = false;
    std::unique_ptr<Session> s = Session::open(*t, o, &error);
    ASSERT_TRUE(s) << error;
    platform::Waker stop;
    std::thread loop([&] {
      for (;;) {
        const Session::Service due = s->service();
        if (!due.driven) return;
        platform::PollEntry ready[2] = {{s->eventFd(), true, false}, {stop.fd(), true, false}};
        platform::pollWait(ready, due.timeoutMs);
        if (ready[1].readable) return;
      }
    });
    EXPECT_EQ(server.answer(), "FF FB 18");
    EXPECT_TRUE(s->snapshot().oia.tls);
    stop.ring();
    loop.join();
  }
}

TEST_F(Tls, MissingClientKeyIsReported) {
  TlsOptions tls;
  tls.caFile = dir + "/ca.pem";
  tls.certFile = dir + "/client.pem";
  tls.keyFile = dir + "/no-such.key";
  // Does not ask for a client certificate, so the failure must come from the client loading its
  // key and not from the handshake.
  TlsServer server("good", false);
  std::string error;
  EXPECT_EQ(connect("localhost", server.port(), tls, &error), nullptr);
  // Asks for both words, since a rejected server certificate would also mention a certificate.
  EXPECT_NE(error.find("client certificate"), std::string::npos) << error;
}

}  // namespace
}  // namespace tn3270
