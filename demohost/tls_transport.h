// TLS from the first byte (as on port 992), server side, with OpenSSL: a context holding the
// certificate and key, and a transport per connection that runs the handshake as it goes.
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

namespace demohost {

class TlsContext {
 public:
  // nullptr and `error` when the files cannot be used.
  static std::unique_ptr<TlsContext> load(const std::string& certificateFile,
                                          const std::string& keyFile, std::string& error);
  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;

  std::unique_ptr<Transport> accept(int fd) const;

 private:
  explicit TlsContext(SSL_CTX* ctx) : ctx_(ctx) {}
  SSL_CTX* ctx_;
};

}  // namespace demohost
