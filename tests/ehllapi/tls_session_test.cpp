// TLS sessions named in the session table: the table's cafile and verify options reach the
// connection, against the demo host serving TLS with certificates made at test time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/ehllapi/session_test.h"

namespace ehllapi {
namespace {

using testing_support::SessionFixture;
using testing_support::TcpDemoHost;

// Adds a TLS host to the session fixture. The certificates are made once for the suite because
// generating RSA keys is slow, while each test starts its own host and writes its own table.
class TlsSessionTest : public SessionFixture {
 protected:
  static void SetUpTestSuite() {
    certificates_ = testing::TempDir() + "ehllapi_tls_" + std::to_string(::getpid());
    std::string script =
        "set -e; mkdir -p " + certificates_ + "; cd " + certificates_ +
        "\n"
        "q() { \"$@\" >/dev/null 2>&1; }\n"
        "q openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj "
        "/CN=TestCA\n"
        "q openssl req -x509 -newkey rsa:2048 -nodes -keyout other.key -out other.pem -days 2 "
        "-subj /CN=Other\n"
        "q openssl req -newkey rsa:2048 -nodes -keyout host.key -out host.csr -subj /CN=localhost\n"
        "printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\\n' > host.ext\n"
        "q openssl x509 -req -in host.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out host.pem "
        "-days 2 -extfile host.ext\n";
    std::filesystem::create_directories(certificates_);
    std::string file = certificates_ + "/make.sh";
    std::ofstream(file) << script;
    ASSERT_EQ(std::system(("sh " + file).c_str()), 0) << "openssl failed";
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(certificates_); }

  // Session A on a TLS demo host, with the given table options.
  void useTlsHost(const std::string& options) {
    std::string error;
    tls_ =
        demohost::TlsContext::load(certificates_ + "/host.pem", certificates_ + "/host.key", error);
    ASSERT_NE(tls_, nullptr) << error;
    secureHost_ = std::make_unique<TcpDemoHost>(demohost::HostConfig{}, testing_support::fixedClock,
                                                tls_.get());
    ASSERT_EQ(secureHost_->error, "");
    // The table comes last because it needs the address of the running host.
    useTable("A SECURE tn3270s://" + secureHost_->address + " " + options + "\n");
  }

  static std::string certificates_;
  // The host gets a raw pointer to this context. Members are destroyed in reverse order, so
  // declaring it first keeps it alive until the host is gone.
  std::unique_ptr<demohost::TlsContext> tls_;
  std::unique_ptr<TcpDemoHost> secureHost_;
};

std::string TlsSessionTest::certificates_;

TEST_F(TlsSessionTest, TrustedThroughTheTablesCaFile) {
  useTlsHost("cafile=" + certificates_ + "/ca.pem");
  logOn();
  EXPECT_NE(screen().find("DEMO005I DEMO logged on at"), std::string::npos);
}

TEST_F(TlsSessionTest, UnknownCaIsRefusedWithTheReason) {
  useTlsHost("cafile=" + certificates_ + "/other.pem");
  // Capturing starts after the setup, so only output from the connection attempt is collected.
  testing::internal::CaptureStderr();
  EXPECT_EQ(c.call(HLLAPI_CONNECT_PS, "A").rc, HLLAPI_RC_SYSTEM_ERROR);
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("HLLAPERR: session A: "), std::string::npos) << errors;
  EXPECT_NE(errors.find("certificate not accepted"), std::string::npos) << errors;
  // The refused connection must leave nothing behind that a later call could use.
  EXPECT_EQ(c.call(HLLAPI_COPY_PS, " ").rc, HLLAPI_RC_NOT_CONNECTED);
}

// Given 27 bytes, QUERY_SESSION_STATUS says whether the session is secure: S over TLS, N in
// plain text, a blank before it is open.
TEST_F(TlsSessionTest, QuerySessionStatusSaysWhetherTheSessionIsSecure) {
  useTlsHost("cafile=" + certificates_ + "/ca.pem");
  ASSERT_EQ(c.call(HLLAPI_QUERY_SESSION_STATUS, "A" + std::string(26, '*'), 27).rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.text(26, 1), " ");
  connect();
  ASSERT_EQ(c.call(HLLAPI_QUERY_SESSION_STATUS, std::string(27, '*'), 27).rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.text(26, 1), "S");
  ASSERT_EQ(c.call(HLLAPI_QUERY_SESSION_STATUS, std::string(27, '*'), 26).rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.text(26, 1), "*") << "a 26-byte call ends at the LU";
  useHost(testing_support::Transport::Tcp);
  connect();
  ASSERT_EQ(c.call(HLLAPI_QUERY_SESSION_STATUS, std::string(27, '*'), 27).rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.text(26, 1), "N");
}

// Uses the same unrelated CA as the refused case, so verify=no is the only difference that can let
// the logon succeed.
TEST_F(TlsSessionTest, VerifyNoAcceptsAnyCertificate) {
  useTlsHost("cafile=" + certificates_ + "/other.pem verify=no");
  logOn();
}

}  // namespace
}  // namespace ehllapi
