#include "tn3270/tls_library.h"

#include <openssl/opensslv.h>

#include "platform/shared_library.h"

namespace tn3270 {

namespace {

#define TALVOR_TEXT(x) #x
#define TALVOR_SONAME(stem, version) stem TALVOR_TEXT(version)
// The libssl of the ABI the headers describe (libcrypto comes with it).
constexpr const char* kLibrary = TALVOR_SONAME("libssl.so.", OPENSSL_SHLIB_VERSION);

struct Loaded {
  TlsLibrary table{};
  std::string error;  // empty when the table is complete
};

Loaded load() {
  Loaded loaded;
  std::string why;
  platform::SharedLibrary* lib = platform::openSharedLibrary(kLibrary, &why);
  if (lib == nullptr) {
    loaded.error =
        std::string("TLS needs OpenSSL's ") + kLibrary + ", which cannot be loaded: " + why;
    return loaded;
  }
  TlsLibrary& t = loaded.table;
#define TALVOR_TLS_LOOKUP(name)                                                              \
  t.name = reinterpret_cast<decltype(t.name)>(platform::librarySymbol(lib, #name));          \
  if (t.name == nullptr) {                                                                   \
    loaded.error =                                                                           \
        std::string("TLS needs OpenSSL's ") + kLibrary + ", and the one found lacks " #name; \
    return loaded;                                                                           \
  }
  TALVOR_TLS_FUNCTIONS(TALVOR_TLS_LOOKUP)
#undef TALVOR_TLS_LOOKUP
  // Without OpenSSL's own clean-up at exit: that would run before the program's sessions are
  // closed (static objects made earlier are destroyed later) and leave each session thread's
  // OpenSSL state behind. Freed with the sessions instead.
  if (t.OPENSSL_init_ssl(OPENSSL_INIT_NO_ATEXIT | OPENSSL_INIT_LOAD_SSL_STRINGS, nullptr) != 1)
    loaded.error = std::string("TLS: ") + kLibrary + " could not be set up";
  return loaded;
}

}  // namespace

const TlsLibrary* tlsLibrary(std::string* error) {
  static const Loaded loaded = load();
  if (!loaded.error.empty()) {
    *error = loaded.error;
    return nullptr;
  }
  return &loaded.table;
}

std::string tlsErrors(const TlsLibrary& ssl) {
  std::string s;
  unsigned long e;
  while ((e = ssl.ERR_get_error()) != 0) {
    char buf[256];
    ssl.ERR_error_string_n(e, buf, sizeof buf);
    if (!s.empty()) s += "; ";
    s += buf;
  }
  return s.empty() ? "unknown TLS error" : s;
}

}  // namespace tn3270
