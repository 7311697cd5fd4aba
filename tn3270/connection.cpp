#include "tn3270/connection.h"

#include "platform/poll_wait.h"
#include "platform/secret_file.h"
#include "platform/tcp_client.h"
#include "tn3270/proxy.h"
#include "tn3270/tls_library.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tn3270 {

namespace {

std::string plainUrl(const Target& target) {
  const bool literal6 = target.host.find(':') != std::string::npos;
  return "tn3270://" + (literal6 ? "[" + target.host + "]" : target.host) + ":" +
         std::to_string(target.port);
}

// What to do about a certificate the checks did not accept.
std::string certificateRemedy(long verify) {
  switch (verify) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
      return "; the CA that signed it is not in the system's store: name it with cafile=FILE "
             "(or cadir=) on the session's line";
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return "; if the host is reached by another name, accept-hostname=NAME names the one in "
             "its certificate";
    default:
      return "";
  }
}

// The handshake broke off in a way that says the other end does not talk TLS: it answered
// with bytes that are no TLS record, or closed without a word.
bool looksLikePlainPort(unsigned long firstError) {
  // Zero means OpenSSL queued no error at all, which is how a close without a word shows up.
  if (firstError == 0) return true;
  if (ERR_GET_LIB(firstError) != ERR_LIB_SSL) return false;
  const int reason = ERR_GET_REASON(firstError);
  return reason == SSL_R_WRONG_VERSION_NUMBER || reason == SSL_R_PACKET_LENGTH_TOO_LONG ||
         reason == SSL_R_UNEXPECTED_EOF_WHILE_READING;
}

bool isIpLiteral(const std::string& host) {
  return host.find(':') != std::string::npos ||
         host.find_first_not_of("0123456789.") == std::string::npos;
}

// Never negative, since poll-style waits take a negative time as no limit. Less than a whole
// millisecond counts as 0, which is time run out.
int millisecondsLeft(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? int(left.count()) : 0;
}

// The proxy of the session's proxy= option, else the one $TALVOR_PROXY names; false and the
// reason when the setting is not a proxy.
bool chooseProxy(const SessionOptions& options, std::optional<ProxySettings>* proxy,
                 std::string* error) {
  *proxy = options.proxy;
  const char* env = std::getenv("TALVOR_PROXY");
  // The session's option wins over the environment, and an empty variable counts as unset. True
  // with *proxy still empty means a direct connection.
  if (*proxy || env == nullptr || *env == '\0') return true;
  std::string why;
  *proxy = parseProxy(env, &why);
  if (!*proxy) *error = "TALVOR_PROXY: " + why;
  return proxy->has_value();
}

// Asks the proxy on fd to connect through to the host, within the deadline. Reads no byte
// past the proxy's answer, so what the host sends next stays in the socket.
bool throughProxy(int fd, const ProxySettings& proxy, const Target& target,
                  std::chrono::steady_clock::time_point deadline, std::string* error) {
  ProxyHandshake handshake(proxy, target.host, target.port);
  std::vector<uint8_t> out = handshake.takeOutput();
  std::size_t sent = 0;
  auto failed = [&](const std::string& why) {
    *error = "proxy " + describeProxy(proxy) + " " + why;
    return false;
  };
  // Each round either writes or reads, never both. Pending output goes out completely before an
  // answer is awaited, and feeding an answer may produce the next output, which is picked up at
  // the top.
  while (handshake.state() == ProxyHandshake::State::Running) {
    if (sent == out.size()) {
      out = handshake.takeOutput();
      sent = 0;
    }
    platform::PollEntry entry{fd, sent == out.size(), sent < out.size()};
    int left = millisecondsLeft(deadline);
    // A wait that ends with no flag set is a time-out. A hangup counts as ready, so that the
    // following read or write reports the close itself.
    if (left == 0 || platform::pollWait(std::span(&entry, 1), left).failed() ||
        !(entry.readable || entry.writable || entry.hangup)) {
      return failed("did not answer in time");
    }
    if (sent < out.size()) {
      platform::IoResult r = platform::writeSome(fd, std::span(out).subspan(sent));
      if (r.status == platform::IoStatus::Done) sent += r.count;
      if (r.status == platform::IoStatus::Closed || r.status == platform::IoStatus::Failed)
        return failed("closed the connection");
      // Goes back to the loop's test before any read, since the socket was only polled for writing
      // in this round.
      continue;
    }
    uint8_t buffer[512];
    // The handshake's own count limits the read, because a byte taken beyond the proxy's answer
    // would be lost to the TLS handshake or the 3270 session that follows on this socket.
    std::size_t want = std::min(sizeof buffer, handshake.bytesWanted());
    platform::IoResult r = platform::readSome(fd, std::span(buffer, want));
    if (r.status == platform::IoStatus::Closed || r.status == platform::IoStatus::Failed)
      return failed("closed the connection before it connected to " + target.host);
    // A would-block feeds nothing and simply leads to another wait, still under the same deadline.
    if (r.status == platform::IoStatus::Done) handshake.feed(std::span(buffer, r.count));
  }
  if (handshake.state() == ProxyHandshake::State::Failed) return failed(handshake.failure());
  return true;
}

// Hands OpenSSL the passphrase of an encrypted private key.
int givePassphrase(char* buffer, int size, int /*rwflag*/, void* userdata) {
  const std::string& pass = *static_cast<const std::string*>(userdata);
  // OpenSSL takes the returned length and needs no terminating zero. A passphrase longer than its
  // buffer is refused with -1 rather than cut short, as a cut one would only fail to decrypt.
  if (pass.size() > std::size_t(size)) return -1;
  std::memcpy(buffer, pass.data(), pass.size());
  return int(pass.size());
}

// Loads the client certificate and its key, decrypting the key with the passphrase of the
// keypass file when one is named, or with the one given.
bool useClientCertificate(const TlsLibrary& ssl, SSL_CTX* ctx, const TlsOptions& t,
                          std::string* error) {
  const std::string& key = t.keyFile.empty() ? t.certFile : t.keyFile;
  std::string pass = t.keyPass;
  if (!t.keyPassFile.empty() && !platform::readSecretFile(t.keyPassFile, &pass, error)) {
    *error = "keypass: " + *error;
    return false;
  }
  if (!t.keyPassFile.empty() || !t.keyPass.empty()) {
    ssl.SSL_CTX_set_default_passwd_cb(ctx, givePassphrase);
    ssl.SSL_CTX_set_default_passwd_cb_userdata(ctx, &pass);
  }
  bool ok = ssl.SSL_CTX_use_certificate_chain_file(ctx, t.certFile.c_str()) == 1 &&
            ssl.SSL_CTX_use_PrivateKey_file(ctx, key.c_str(), SSL_FILETYPE_PEM) == 1 &&
            ssl.SSL_CTX_check_private_key(ctx) == 1;
  ssl.SSL_CTX_set_default_passwd_cb(ctx, nullptr);
  ssl.SSL_CTX_set_default_passwd_cb_userdata(ctx, nullptr);
  platform::wipeSecret(pass);
  if (!ok) {
    *error = "cannot use client certificate " + t.certFile + ": " + tlsErrors(ssl) +
             (!t.keyPassFile.empty() ? " (does keypass= hold the key's passphrase?)"
              : !t.keyPass.empty()   ? " (is the key's passphrase right?)"
                                     : "");
  }
  return ok;
}

}  // namespace

class Connection::Tls {
 public:
  explicit Tls(const TlsLibrary& library) : lib(library) {}
  ~Tls() {
    if (ssl) lib.SSL_free(ssl);
    if (ctx) lib.SSL_CTX_free(ctx);
  }
  const TlsLibrary& lib;
  SSL_CTX* ctx = nullptr;
  SSL* ssl = nullptr;
};

Connection::Connection(int fd, std::unique_ptr<Tls> tls) : fd_(fd), tls_(std::move(tls)) {}

Connection::~Connection() {
  if (tls_) tls_->lib.SSL_shutdown(tls_->ssl);  // best effort close_notify; non-blocking
  tls_.reset();
  platform::closeFd(fd_);
}

// Takes ownership of a socket that is already connected; the destructor closes it.
std::unique_ptr<Connection> Connection::adopt(int fd) {
  platform::prepareSocket(fd);
  return std::unique_ptr<Connection>(new Connection(fd, nullptr));
}

// The TLS handshake on a connected socket, with the checks of TlsOptions, within the
// deadline; nullptr and the reason when it fails (the socket stays open).
std::unique_ptr<Connection::Tls> Connection::handshake(
    int fd, const Target& target, const TlsOptions& t,
    std::chrono::steady_clock::time_point deadline, std::string* error) {
  std::string why;
  const TlsLibrary* library = tlsLibrary(&why);
  auto fail = [&](const std::string& reason) -> std::unique_ptr<Tls> {
    *error = "TLS with " + target.host + ": " + reason;
    // The thread's OpenSSL error queue is left empty: a session thread that ends after a
    // failed START_TLS must not leave it behind.
    if (library) library->ERR_clear_error();
    return nullptr;
  };
  if (!library) return fail(why);
  const TlsLibrary& ssl = *library;
  auto tls = std::make_unique<Tls>(ssl);
  tls->ctx = ssl.SSL_CTX_new(ssl.TLS_client_method());
  if (!tls->ctx) return fail(tlsErrors(ssl));
  ssl.SSL_CTX_ctrl(tls->ctx, SSL_CTRL_SET_MIN_PROTO_VERSION,
                   t.tls13Only ? TLS1_3_VERSION : TLS1_2_VERSION, nullptr);
  if (t.verify) {
    ssl.SSL_CTX_set_verify(tls->ctx, SSL_VERIFY_PEER, nullptr);
    bool own = !t.caFile.empty() || !t.caDir.empty();
    int ok = own ? ssl.SSL_CTX_load_verify_locations(tls->ctx,
                                                     t.caFile.empty() ? nullptr : t.caFile.c_str(),
                                                     t.caDir.empty() ? nullptr : t.caDir.c_str())
                 : ssl.SSL_CTX_set_default_verify_paths(tls->ctx);
    if (ok != 1)
      return fail("cannot load CA certificates" +
                  (own ? " from " + (t.caFile.empty() ? t.caDir : t.caFile) : std::string()) +
                  ": " + tlsErrors(ssl));
  } else {
    ssl.SSL_CTX_set_verify(tls->ctx, SSL_VERIFY_NONE, nullptr);
  }
  if (!t.certFile.empty() && !useClientCertificate(ssl, tls->ctx, t, &why)) return fail(why);
  tls->ssl = ssl.SSL_new(tls->ctx);
  if (!tls->ssl || ssl.SSL_set_fd(tls->ssl, fd) != 1) return fail(tlsErrors(ssl));
  // The name the certificate must carry: accept-hostname= for a host reached by address or
  // alias, else the target's own. SNI names it too, unless it is an address.
  const std::string& name = t.acceptHostname.empty() ? target.host : t.acceptHostname;
  if (!isIpLiteral(name)) {
    ssl.SSL_ctrl(tls->ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                 const_cast<char*>(name.c_str()));
  }
  if (t.verify) {
    X509_VERIFY_PARAM* param = ssl.SSL_get0_param(tls->ssl);
    ssl.X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    int ok = isIpLiteral(name) ? ssl.X509_VERIFY_PARAM_set1_ip_asc(param, name.c_str())
                               : ssl.X509_VERIFY_PARAM_set1_host(param, name.c_str(), 0);
    if (ok != 1) return fail("cannot check the name " + name);
  }
  while (true) {
    int rc = ssl.SSL_connect(tls->ssl);
    if (rc == 1) break;
    int e = ssl.SSL_get_error(tls->ssl, rc);
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      platform::PollEntry entry{fd, e == SSL_ERROR_WANT_READ, e == SSL_ERROR_WANT_WRITE};
      if (left.count() <= 0 ||
          platform::pollWait(std::span(&entry, 1), static_cast<int>(left.count())).failed() ||
          !(entry.readable || entry.writable || entry.hangup)) {
        return fail("handshake timed out: no TLS answer; if the port is plain TN3270, use " +
                    plainUrl(target));
      }
      continue;
    }
    long verify = ssl.SSL_get_verify_result(tls->ssl);
    if (verify != X509_V_OK) {
      ssl.ERR_clear_error();
      return fail(std::string("certificate not accepted: ") +
                  ssl.X509_verify_cert_error_string(verify) + certificateRemedy(verify));
    }
    const bool plain = looksLikePlainPort(ssl.ERR_peek_error());
    const std::string queue =
        ssl.ERR_peek_error() == 0 ? "the host closed the connection" : tlsErrors(ssl);
    return fail("handshake failed: " + queue +
                (plain ? "; the host does not talk TLS there: use " + plainUrl(target) : ""));
  }
  return tls;
}

bool Connection::startTls(const Target& target, const TlsOptions& options,
                          std::chrono::steady_clock::time_point deadline, std::string* error) {
  // A connection that already has TLS is left as it is, and no second handshake runs. If the
  // handshake below fails, tls_ stays null and the socket stays open, owned by this object until
  // it is destroyed.
  if (tls_) return true;
  tls_ = handshake(fd_, target, options, deadline, error);
  return tls_ != nullptr;
}

std::unique_ptr<Connection> Connection::open(const Target& target, const SessionOptions& options,
                                             std::string* error) {
  // Set before the TCP connect, so the time that takes is deducted from the later steps: of a 30
  // second time-out, a connect of 10 leaves 20 for the proxy and TLS together.
  auto deadline = std::chrono::steady_clock::now() + options.connectTimeout;
  std::optional<ProxySettings> proxy;
  if (!chooseProxy(options, &proxy, error)) return nullptr;
  int fd = proxy ? platform::tcpConnect(proxy->host, proxy->port, options.connectTimeout, error)
                 : platform::tcpConnect(target.host, target.port, options.connectTimeout, error);
  if (fd < 0) {
    if (proxy) *error = "proxy " + describeProxy(*proxy) + ": " + *error;
    return nullptr;
  }
  // No Connection owns the descriptor yet, so each failure from here on has to close it by hand.
  if (proxy && !throughProxy(fd, *proxy, target, deadline, error)) {
    platform::closeFd(fd);
    return nullptr;
  }
  if (!target.tls) return std::unique_ptr<Connection>(new Connection(fd, nullptr));
  // The handshake runs through the proxy's tunnel with the host itself, so the certificate is
  // checked against the target and not the proxy.
  std::unique_ptr<Tls> tls = handshake(fd, target, options.tls, deadline, error);
  if (!tls) {
    platform::closeFd(fd);
    return nullptr;
  }
  return std::unique_ptr<Connection>(new Connection(fd, std::move(tls)));
}

platform::IoResult Connection::read(std::span<uint8_t> into) {
  using platform::IoStatus;
  wantWrite_ = false;
  if (!tls_) {
    platform::IoResult r = platform::readSome(fd_, into);
    if (r.status == IoStatus::Failed) error_ = std::strerror(r.error.number);
    return r;
  }
  const TlsLibrary& ssl = tls_->lib;
  size_t got = 0;
  int rc = ssl.SSL_read_ex(tls_->ssl, into.data(), into.size(), &got);
  if (rc == 1) return {IoStatus::Done, got};
  switch (ssl.SSL_get_error(tls_->ssl, rc)) {
    case SSL_ERROR_WANT_READ:
      return {IoStatus::WouldBlock};
    case SSL_ERROR_WANT_WRITE:
      wantWrite_ = true;
      return {IoStatus::WouldBlock};
    case SSL_ERROR_ZERO_RETURN:
      return {IoStatus::Closed};
    case SSL_ERROR_SYSCALL:
      if (ssl.ERR_peek_error() == 0) return {IoStatus::Closed};
      error_ = tlsErrors(ssl);
      return {IoStatus::Failed};
    default:
      error_ = tlsErrors(ssl);
      return {IoStatus::Failed};
  }
}

platform::IoResult Connection::write(std::span<const uint8_t> from) {
  using platform::IoStatus;
  wantWrite_ = false;
  if (!tls_) {
    platform::IoResult r = platform::writeSome(fd_, from);
    if (r.status == IoStatus::Failed) error_ = std::strerror(r.error.number);
    if (r.status == IoStatus::Closed) error_ = "the host closed the connection";
    wantWrite_ = r.status == IoStatus::WouldBlock;
    return r;
  }
  const TlsLibrary& ssl = tls_->lib;
  size_t put = 0;
  int rc = ssl.SSL_write_ex(tls_->ssl, from.data(), from.size(), &put);
  if (rc == 1) return {IoStatus::Done, put};
  switch (ssl.SSL_get_error(tls_->ssl, rc)) {
    case SSL_ERROR_WANT_WRITE:
      wantWrite_ = true;
      return {IoStatus::WouldBlock};
    case SSL_ERROR_WANT_READ:
      return {IoStatus::WouldBlock};
    default:
      error_ = tlsErrors(ssl);
      return {IoStatus::Failed};
  }
}

bool Connection::hasPending() const {
  return tls_ && tls_->lib.SSL_pending(tls_->ssl) > 0;
}

}  // namespace tn3270
