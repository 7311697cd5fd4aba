// What a host session is opened with: where it connects, the terminal model, the host code
// page, the LU name, the TLS settings, the connect time-out, the file-transfer buffer and the
// trace file.
//
//   std::string error;
//   std::optional<Target> t = parseTarget("tn3270s://mvs.example.com:992", &error);
//   std::optional<Model> m = parseModel("3279-4-E");   // 24x80, alternate 43x80
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tn3270/codepage.h"
#include "tn3270/file_transfer_fields.h"
#include "tn3270/proxy.h"
#include "tn3270/wire_tap.h"

namespace tn3270 {

// A host address from a session table: tn3270://host[:port] (plain, default port 23) or
// tn3270s://host[:port] (direct TLS, default port 992). An IPv6 literal is written in
// brackets: tn3270://[::1]:3270.
struct Target {
  bool tls = false;
  std::string host;
  uint16_t port = 23;
};

// Parses a target; on failure returns nothing and says why in *error.
std::optional<Target> parseTarget(std::string_view url, std::string* error);

// A 3278 (monochrome) or 3279 (colour) display, model 2 to 5, with or without the extended
// data stream ("-E": queries, extended attributes).
struct Model {
  bool color = true;
  uint8_t number = 2;
  bool extended = true;

  // The terminal type sent in TERMINAL-TYPE, e.g. "IBM-3279-2-E".
  std::string terminalType() const;
  // The 3278 form TN3270E asks for (colour is reported by the Color query reply).
  std::string tn3270eDeviceType() const;
  uint16_t alternateRows() const;
  uint16_t alternateCols() const;
};

// The names of a comma-separated LU list, in order ("A,B,C"); nothing for "".
std::vector<std::string> luNames(std::string_view list);

// Parses "3278-2" ... "3279-5", each optionally followed by "-E" (also with an "IBM-" prefix).
std::optional<Model> parseModel(std::string_view text);

struct TlsOptions {
  bool verify = true;       // verify=no turns the chain and host-name checks off
  std::string caFile;       // cafile=: trusted CA certificates (PEM)
  std::string caDir;        // cadir=: a directory of them, hashed as OpenSSL's rehash leaves it;
                            // with neither, the system's store
  std::string certFile;     // cert=: client certificate (PEM)
  std::string keyFile;      // key=: its private key (PEM); empty = in certFile
  std::string keyPassFile;  // keypass=: the key's passphrase, in a file of mode 0600 or less
  std::string keyPass;      // or the passphrase itself, from a program given it (no table option)
  std::string acceptHostname;  // accept-hostname=: the name the host's certificate must carry,
                               // for a host reached by address or alias; empty = the target's
  bool tls13Only = false;      // tls-min=1.3; else TLS 1.2 or newer
};

// What a tn3270:// session does when the host offers START_TLS (Telnet option 46).
enum class StartTls : uint8_t {
  Accept,   // starttls=yes, the default: upgrade when offered, with the checks of TlsOptions
  Require,  // starttls=require: a host that does not offer it fails the session
  Refuse,   // starttls=no: stay plain
};

struct SessionOptions {
  Model model;                                    // default 3279-2-E
  const CodePage* codePage = &defaultCodePage();  // default 037
  // LU names to ask for, comma-separated, tried in order while the host refuses them;
  // empty = the host's choice.
  std::string lu;
  bool tn3270e = true;  // tn3270e=no: classic TN3270 only (DO TN3270E is refused)
  TlsOptions tls;
  StartTls startTls = StartTls::Accept;
  // proxy=: the proxy to reach the host through; none = the one $TALVOR_PROXY names, if any.
  std::optional<ProxySettings> proxy;
  std::chrono::milliseconds connectTimeout{std::chrono::seconds(30)};
  // nop=: after this long with nothing sent or received, a Telnet NOP goes to the host, so
  // that firewalls keep a quiet connection open; zero: never.
  std::chrono::seconds nopInterval{0};
  // dftsize=: the DDM buffer the terminal reports, which bounds every IND$FILE record both
  // ways (dft::kSmallestBufferSize to dft::kLargestBufferSize).
  uint16_t dftBufferSize = dft::kDefaultBufferSize;
  // Data-stream trace file; empty = the file named by $TALVOR_TRACE, if any; no trace when
  // neither is set.
  std::string traceFile;
  std::uint64_t traceMaxBytes = 0;  // rotate the trace to FILE.old past this size; 0: never
  // record=: the file the session's recording goes to; empty = none. openRecorder opens it:
  // the recording's format belongs to the layer that parses the option.
  std::string recordFile;
  WireTapOpener openRecorder = nullptr;
  // false: a numeric field takes any character, as some emulators type; true: only 0-9 . , -
  // (and DUP). Not a table option: the program that types chooses it.
  bool numericLock = true;
  // false: no connection thread; the caller's event loop drives the session (Session::service).
  // Not a table option: the program that holds many sessions chooses it.
  bool ownThread = true;
};

}  // namespace tn3270
