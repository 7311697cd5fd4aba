#include "demohost/tls_transport.h"

#include "tn3270/tls_library.h"

namespace demohost {
namespace {

using tn3270::TlsLibrary;

std::string lastError(const TlsLibrary& lib) {
  unsigned long code = lib.ERR_get_error();
  if (code == 0) return "unknown TLS error";
  char text[256];
  lib.ERR_error_string_n(code, text, sizeof text);
  return text;
}

class TlsTransport : public Transport {
 public:
  TlsTransport(const TlsLibrary& lib, SSL* ssl) : lib_(lib), ssl_(ssl) {}
  ~TlsTransport() override { lib_.SSL_free(ssl_); }

  platform::IoResult read(std::span<uint8_t> into) override {
    lib_.ERR_clear_error();
    int n = lib_.SSL_read(ssl_, into.data(), int(into.size()));
    if (n > 0) return {platform::IoStatus::Done, size_t(n)};
    return failure(n);
  }

  platform::IoResult write(std::span<const uint8_t> from) override {
    lib_.ERR_clear_error();
    int n = lib_.SSL_write(ssl_, from.data(), int(from.size()));
    if (n > 0) {
      waitsForRead_ = false;
      return {platform::IoStatus::Done, size_t(n)};
    }
    return failure(n);
  }

  bool waitsForRead() const override { return waitsForRead_; }
  bool hasBufferedInput() const override { return lib_.SSL_pending(ssl_) > 0; }

 private:
  platform::IoResult failure(int n) {
    switch (lib_.SSL_get_error(ssl_, n)) {
      case SSL_ERROR_WANT_READ:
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

  const TlsLibrary& lib_;
  SSL* ssl_;
  bool waitsForRead_ = true;  // the handshake starts with the client's hello
};

}  // namespace

std::unique_ptr<TlsContext> TlsContext::load(const std::string& certificateFile,
                                             const std::string& keyFile, std::string& error) {
  const TlsLibrary* lib = tn3270::tlsLibrary(&error);
  if (!lib) return nullptr;
  SSL_CTX* ctx = lib->SSL_CTX_new(lib->TLS_server_method());
  if (!ctx) {
    error = lastError(*lib);
    return nullptr;
  }
  lib->SSL_CTX_ctrl(ctx, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
  if (lib->SSL_CTX_use_certificate_chain_file(ctx, certificateFile.c_str()) != 1) {
    error = "cannot use certificate " + certificateFile + ": " + lastError(*lib);
  } else if (lib->SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
    error = "cannot use key " + keyFile + ": " + lastError(*lib);
  } else if (lib->SSL_CTX_check_private_key(ctx) != 1) {
    error = "key " + keyFile + " does not match certificate " + certificateFile;
  } else {
    lib->SSL_CTX_ctrl(ctx, SSL_CTRL_MODE,
                      SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER, nullptr);
    return std::unique_ptr<TlsContext>(new TlsContext(*lib, ctx));
  }
  lib->SSL_CTX_free(ctx);
  return nullptr;
}

TlsContext::~TlsContext() {
  lib_.SSL_CTX_free(ctx_);
}

std::unique_ptr<Transport> TlsContext::accept(int fd) const {
  SSL* ssl = lib_.SSL_new(ctx_);
  if (!ssl) return nullptr;
  lib_.SSL_set_fd(ssl, fd);
  lib_.SSL_set_accept_state(ssl);
  return std::make_unique<TlsTransport>(lib_, ssl);
}

}  // namespace demohost
