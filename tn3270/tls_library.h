// OpenSSL, loaded when the first TLS connection (client or demo host) needs it, so that a run
// that never talks TLS does not pay for loading libssl and libcrypto. The functions the
// programs call are looked up once, by name, into one table; OpenSSL's macros that stand for
// them (SSL_CTX_set_min_proto_version, SSL_set_tlsext_host_name) are written as the
// SSL_CTX_ctrl and SSL_ctrl calls they stand for.
//
//   std::string error;
//   const TlsLibrary* ssl = tlsLibrary(&error);
//   if (!ssl) return fail(error);
//   SSL_CTX* ctx = ssl->SSL_CTX_new(ssl->TLS_client_method());
#pragma once

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <string>

namespace tn3270 {

#define TALVOR_TLS_FUNCTIONS(X)             \
  X(OPENSSL_init_ssl)                       \
  X(TLS_client_method)                      \
  X(TLS_server_method)                      \
  X(SSL_CTX_new)                            \
  X(SSL_CTX_free)                           \
  X(SSL_CTX_ctrl)                           \
  X(SSL_CTX_set_verify)                     \
  X(SSL_CTX_load_verify_locations)          \
  X(SSL_CTX_set_default_verify_paths)       \
  X(SSL_CTX_set_default_passwd_cb)          \
  X(SSL_CTX_set_default_passwd_cb_userdata) \
  X(SSL_CTX_use_certificate_chain_file)     \
  X(SSL_CTX_use_PrivateKey_file)            \
  X(SSL_CTX_check_private_key)              \
  X(SSL_new)                                \
  X(SSL_free)                               \
  X(SSL_ctrl)                               \
  X(SSL_set_fd)                             \
  X(SSL_set_accept_state)                   \
  X(SSL_get0_param)                         \
  X(SSL_connect)                            \
  X(SSL_shutdown)                           \
  X(SSL_get_error)                          \
  X(SSL_get_verify_result)                  \
  X(SSL_read)                               \
  X(SSL_read_ex)                            \
  X(SSL_write)                              \
  X(SSL_write_ex)                           \
  X(SSL_pending)                            \
  X(X509_VERIFY_PARAM_set_hostflags)        \
  X(X509_VERIFY_PARAM_set1_host)            \
  X(X509_VERIFY_PARAM_set1_ip_asc)          \
  X(X509_verify_cert_error_string)          \
  X(ERR_get_error)                          \
  X(ERR_peek_error)                         \
  X(ERR_clear_error)                        \
  X(ERR_error_string_n)                     \
  X(OpenSSL_version)

struct TlsLibrary {
#define TALVOR_TLS_MEMBER(name) decltype(&::name) name;
  TALVOR_TLS_FUNCTIONS(TALVOR_TLS_MEMBER)
#undef TALVOR_TLS_MEMBER
};

// The library, loaded and set up on the first call (from any thread); nullptr and the reason
// when it cannot be loaded or lacks a function.
const TlsLibrary* tlsLibrary(std::string* error);

// The text of OpenSSL's error queue, emptied.
std::string tlsErrors(const TlsLibrary& ssl);

}  // namespace tn3270
