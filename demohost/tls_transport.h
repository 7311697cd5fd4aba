// TLS from the first byte (as on port 992), server side, with OpenSSL (loaded with the first
// context): a context holding the certificate and key, and a transport per connection that runs
// the handshake as it goes.
//
//   std::string error;
//   auto tls = TlsContext::load("host.crt", "host.key", error);
//   auto transport = tls->accept(fd);
#pragma once

#include <memory>
#include <string>

#include "demohost/transport.h"

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace tn3270 {
struct TlsLibrary;
}

namespace demohost {

class TlsContext {
 public:
  // nullptr and `error` when the files cannot be used or OpenSSL cannot be loaded.
  static std::unique_ptr<TlsContext> load(const std::string& certificateFile,
                                          const std::string& keyFile, std::string& error);
  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;

  std::unique_ptr<Transport> accept(int fd) const;

 private:
  TlsContext(const tn3270::TlsLibrary& lib, SSL_CTX* ctx) : lib_(lib), ctx_(ctx) {}
  const tn3270::TlsLibrary& lib_;
  SSL_CTX* ctx_;
};

}  // namespace demohost
