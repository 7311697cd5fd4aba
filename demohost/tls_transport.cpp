/*
 * Runs server-side TLS over non-blocking sockets with OpenSSL. TlsContext::load prepares one
 * context from the certificate and key, and accept makes a transport from it per connection. The
 * handshake has no call of its own: the first reads and writes carry it out, and failure() turns
 * OpenSSL's wants into WouldBlock.
 */
#include "demohost/tls_transport.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace demohost {
namespace {

std::string lastError() {
  unsigned long code = ERR_get_error();
  if (code == 0) return "unknown TLS error";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

class TlsTransport : public Transport {
 public:
  TlsTransport(SSL* ssl) : ssl_(ssl) {}
  ~TlsTransport() override { SSL_free(ssl_); }

  platform::IoResult read(std::span<uint8_t> into) override {
    // SSL_get_error also looks at the thread's error queue, so an error left by another connection
    // could make this one appear to fail.
    ERR_clear_error();
    int n = SSL_read(ssl_, into.data(), int(into.size()));
    if (n > 0) return {platform::IoStatus::Done, size_t(n)};
    return failure(n);
  }

  platform::IoResult write(std::span<const uint8_t> from) override {
    ERR_clear_error();
    int n = SSL_write(ssl_, from.data(), int(from.size()));
    if (n > 0) {
      waitsForRead_ = false;
      return {platform::IoStatus::Done, size_t(n)};
    }
    return failure(n);
  }

  bool waitsForRead() const override { return waitsForRead_; }
  // Counts decrypted bytes not yet read, which a poll on the socket cannot show.
  bool hasBufferedInput() const override { return SSL_pending(ssl_) > 0; }

 private:
  platform::IoResult failure(int n) {
    switch (SSL_get_error(ssl_, n)) {
      case SSL_ERROR_WANT_READ:
        // A read that runs dry sets this too, even if writing is possible; the next write attempt
        // corrects it.
        waitsForRead_ = true;
        return {platform::IoStatus::WouldBlock};
      case SSL_ERROR_WANT_WRITE:
        waitsForRead_ = false;
        return {platform::IoStatus::WouldBlock};
      case SSL_ERROR_ZERO_RETURN:
        return {platform::IoStatus::Closed};
      default:
        return {platform::IoStatus::Failed};
    }
  }

  SSL* ssl_;
  bool waitsForRead_ = true;  // the handshake starts with the client's hello
};

}  // namespace

std::unique_ptr<TlsContext> TlsContext::load(const std::string& certificateFile,
                                             const std::string& keyFile, std::string& error) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx) {
    error = lastError();
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  if (SSL_CTX_use_certificate_chain_file(ctx, certificateFile.c_str()) != 1) {
    error = "cannot use certificate " + certificateFile + ": " + lastError();
  } else if (SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
    error = "cannot use key " + keyFile + ": " + lastError();
  } else if (SSL_CTX_check_private_key(ctx) != 1) {
    error = "key " + keyFile + " does not match certificate " + certificateFile;
  } else {
    // Partial writes let flush remove what was taken and go on. The moving buffer is needed
    // because the output vector may be reallocated between a blocked write and its retry.
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    return std::unique_ptr<TlsContext>(new TlsContext(ctx));
  }
  SSL_CTX_free(ctx);
  return nullptr;
}

TlsContext::~TlsContext() {
  SSL_CTX_free(ctx_);
}

std::unique_ptr<Transport> TlsContext::accept(int fd) const {
  SSL* ssl = SSL_new(ctx_);
  if (!ssl) return nullptr;
  // The SSL object does not own the descriptor: SSL_free leaves it open, and the caller closes it.
  SSL_set_fd(ssl, fd);
  SSL_set_accept_state(ssl);
  return std::make_unique<TlsTransport>(ssl);
}

}  // namespace demohost
