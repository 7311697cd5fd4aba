#include "s3270/query_action.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "tn3270/proxy.h"
#include "tn3270/tls_library.h"

namespace s3270 {

namespace {

struct Shown {
  unsigned rows = 24, cols = 80, cursor = 0;
};

Shown shown(const Emulator& em) {
  Shown s;
  if (std::optional<tn3270::Snapshot> shot = em.snapshot()) {
    s.rows = shot->screen.rows();
    s.cols = shot->screen.cols();
    s.cursor = shot->screen.cursor();
  }
  return s;
}

std::string host(const Emulator& em) {
  if (!em.connected()) return "";
  return "host " + em.hostShown() + " " + std::to_string(em.portShown());
}
std::string model(const Emulator& em) {
  return em.model().terminalType();
}
std::string cursor(const Emulator& em) {
  Shown s = shown(em);
  return std::to_string(s.cursor / s.cols) + " " + std::to_string(s.cursor % s.cols);
}
std::string cursor1(const Emulator& em) {
  Shown s = shown(em);
  return "row " + std::to_string(s.cursor / s.cols + 1) + " column " +
         std::to_string(s.cursor % s.cols + 1) + " offset " + std::to_string(s.cursor);
}
std::string formatted(const Emulator& em) {
  std::optional<tn3270::Snapshot> shot = em.snapshot();
  return shot && shot->screen.isFormatted() ? "formatted" : "unformatted";
}
std::string luName(const Emulator& em) {
  std::optional<tn3270::Snapshot> shot = em.snapshot();
  return shot && em.connected() ? shot->oia.luName : "";
}
std::string screenCurSize(const Emulator& em) {
  Shown s = shown(em);
  return std::to_string(s.rows) + " " + std::to_string(s.cols);
}
std::string screenSizeCurrent(const Emulator& em) {
  Shown s = shown(em);
  return "rows " + std::to_string(s.rows) + " columns " + std::to_string(s.cols);
}

std::string connectionState(const Emulator& em) {
  using tn3270::ConnectionState;
  std::optional<tn3270::Snapshot> shot = em.snapshot();
  if (!shot || !em.connected()) return "not-connected";
  switch (shot->oia.connection) {
    case ConnectionState::Disconnected:
      return "not-connected";
    case ConnectionState::Negotiating:
      return "connected-initial";
    case ConnectionState::Nvt:
      return "connected-nvt";
    case ConnectionState::Tn3270:
      return "connected-3270";
    case ConnectionState::Tn3270eUnbound:
      return "connected-unbound";
    case ConnectionState::Tn3270eSscpLu:
      return "connected-sscp";
    case ConnectionState::Tn3270eLuLu:
      return "connected-tn3270e";
  }
  return "not-connected";
}
std::string codePage(const Emulator& em) {
  const tn3270::CodePage& page = *em.options().codePage;
  char text[80];
  std::snprintf(text, sizeof text, "cp%03u %s gcsgid %u cpgid %u", unsigned{page.number},
                page.doubleByte ? "dbcs" : "sbcs", unsigned{page.gcsgid}, unsigned{page.number});
  return text;
}
std::string actions(const Emulator&) {
  std::string out;
  for (const std::string& name : actionNames()) out += (out.empty() ? "" : " ") + name + "()";
  return out;
}
// The host name prefixes this program takes, in s3270's order: L (TLS), N (no TN3270E),
// S (no extended data stream), B (a BIND's screen size), Y (no START_TLS).
std::string prefixes(const Emulator&) {
  return "LNSBY";
}
std::string screenSizeMax(const Emulator& em) {
  const tn3270::Model& model = em.model();
  return "rows " + std::to_string(model.alternateRows()) + " columns " +
         std::to_string(model.alternateCols());
}
// How long the session has been up, HH:MM:SS; nothing when not connected.
std::string connectTime(const Emulator& em) {
  if (!em.connected()) return "";
  auto up = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                             em.connectedAt())
                .count();
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(up / 3600),
                static_cast<long long>(up / 60 % 60), static_cast<long long>(up % 60));
  return text;
}
std::string traceFile(const Emulator& em) {
  return em.options().traceFile;
}
// The encoding of the script's text: UTF-8, or the code page's local set.
std::string localEncoding(const Emulator& em) {
  if (em.utf8Text) return "UTF-8";
  switch (em.options().codePage->localSet) {
    case 912:
      return "ISO-8859-2";
    case 915:
      return "ISO-8859-5";
    case 813:
      return "ISO-8859-7";
    case 916:
      return "ISO-8859-8";
    case 920:
      return "ISO-8859-9";
    case 923:
      return "ISO-8859-15";
    case 943:
      return "SHIFT_JIS";
    case 950:
      return "BIG5";
    case 1363:
      return "CP949";
    case 1392:
      return "GB18030";
    default:
      return "ISO-8859-1";
  }
}
// Every code page, by number, with its kind and the other names it is known by; one a line.
std::string codePages(const Emulator&) {
  std::vector<const tn3270::CodePage*> pages;
  for (const tn3270::CodePage& page : tn3270::allCodePages()) pages.push_back(&page);
  std::sort(pages.begin(), pages.end(), [](auto* a, auto* b) { return a->number < b->number; });
  std::string out;
  for (const tn3270::CodePage* page : pages) {
    char text[32];
    std::snprintf(text, sizeof text, "cp%03u %s", unsigned{page->number},
                  page->doubleByte ? "dbcs" : "sbcs");
    out += (out.empty() ? "" : "\n") + std::string(text);
    for (std::string_view alias : tn3270::codePageAliases(page->number))
      out += " " + std::string(alias);
  }
  return out;
}
std::string copyright(const Emulator&) {
  return "talvor-s3270 " TALVOR_VERSION
         "\n\nCopyright (c) the talvor project contributors.  "
         "All rights reserved.";
}
// Built one way only: there are no build options to name.
std::string buildOptions(const Emulator&) {
  return "";
}
// The kinds of proxy, each with whether it takes a user name and its default port.
std::string proxies(const Emulator&) {
  std::string out;
  for (const tn3270::ProxyScheme& scheme : tn3270::proxySchemes())
    out += (out.empty() ? "" : "\n") + std::string(scheme.name) + " username " +
           std::to_string(scheme.defaultPort);
  return out;
}
// The proxy the host is reached through: its kind, host and port; nothing when none.
std::string proxy(const Emulator& em) {
  const std::optional<tn3270::ProxySettings>& set = em.options().proxy;
  if (!set) return "";
  std::string kind;
  for (const tn3270::ProxyScheme& scheme : tn3270::proxySchemes())
    if (scheme.kind == set->kind) kind = scheme.name;
  return kind + " " + set->host + " " + std::to_string(set->port);
}
// The bytes and 3270 records from the host, or to it, of the connection that is up.
std::string stats(const Emulator& em, bool received) {
  std::optional<tn3270::Snapshot> shot = em.snapshot();
  if (!shot || !em.connected()) return "";
  const tn3270::Traffic& t = shot->traffic;
  return "records " + std::to_string(received ? t.recordsIn : t.recordsOut) + " bytes " +
         std::to_string(received ? t.bytesIn : t.bytesOut);
}
std::string statsRx(const Emulator& em) {
  return stats(em, true);
}
std::string statsTx(const Emulator& em) {
  return stats(em, false);
}

// The Telnet options and TN3270E functions, in s3270's words, for those the engine agrees to.
struct OptionWord {
  uint8_t code;
  const char* word;
};
constexpr OptionWord kTelnetOptions[] = {
    {0x00, "BINARY"},        {0x01, "ECHO"},          {0x03, "SUPPRESS GO AHEAD"},
    {0x18, "TERMINAL TYPE"}, {0x19, "END OF RECORD"}, {0x28, "TN3270E"},
    {0x2E, "START-TLS"},
};
constexpr OptionWord kFunctions[] = {{0x00, "BIND-IMAGE"}, {0x02, "RESPONSES"}, {0x04, "SYSREQ"}};

// The options on, of the connection last opened (kept after it ends, as s3270 keeps them).
std::string telnetOptions(const Emulator& em, bool local) {
  std::optional<tn3270::Snapshot> shot = em.snapshot();
  if (!shot) return "";
  const std::bitset<256>& on = local ? shot->telnet.local : shot->telnet.host;
  std::string out;
  for (const OptionWord& o : kTelnetOptions)
    if (on[o.code]) out += (out.empty() ? "" : " ") + std::string(o.word);
  return out;
}
std::string telnetMyOptions(const Emulator& em) {
  return telnetOptions(em, true);
}
std::string telnetHostOptions(const Emulator& em) {
  return telnetOptions(em, false);
}
// The functions of the connection that is up (s3270 keeps only the Telnet options).
std::string tn3270eOptions(const Emulator& em) {
  std::optional<tn3270::Snapshot> shot = em.snapshot();
  if (!shot || !em.connected()) return "";
  std::string out;
  for (const OptionWord& f : kFunctions)
    if (shot->telnet.functions & (1u << f.code))
      out += (out.empty() ? "" : " ") + std::string(f.word);
  return out;
}

// No screen trace is written.
std::string screenTraceFile(const Emulator&) {
  return "";
}
// The work under way: this action, read from the script.
std::string tasks(const Emulator&) {
  return "Query(Tasks)";
}
// The TLS library, loaded to be asked; nothing when it cannot be loaded.
std::string tlsProvider(const Emulator&) {
  std::string error;
  const tn3270::TlsLibrary* ssl = tn3270::tlsLibrary(&error);
  return ssl ? ssl->OpenSSL_version(OPENSSL_VERSION) : "";
}
std::string tls(const Emulator& em) {
  std::optional<tn3270::Snapshot> shot = em.snapshot();
  if (!shot || !em.connected()) return "";
  if (!shot->oia.tls) return "not secure";
  return em.options().tls.verify ? "secure host-verified" : "secure host-unverified";
}
std::string version(const Emulator&) {
  return "talvor-s3270 " TALVOR_VERSION;
}

struct Keyword {
  const char* name;
  std::string (*answer)(const Emulator&);  // a line break between data lines
  enum Listed {
    No,
    Yes,
    Elided
  } listed;  // in the answer of Query() without a keyword, or
             // there as "..." (long answers)
};

// The keywords, in the order Query() lists them.
constexpr Keyword kKeywords[] = {
    {"About", version, Keyword::Elided},
    {"Actions", actions, Keyword::Elided},
    {"BuildOptions", buildOptions, Keyword::Yes},
    {"CodePage", codePage, Keyword::Yes},
    {"CodePages", codePages, Keyword::Elided},
    {"ConnectTime", connectTime, Keyword::Yes},
    {"ConnectionState", connectionState, Keyword::Yes},
    {"Copyright", copyright, Keyword::Elided},
    {"Cursor", cursor, Keyword::No},
    {"Cursor1", cursor1, Keyword::Yes},
    {"Formatted", formatted, Keyword::Yes},
    {"Host", host, Keyword::Yes},
    {"LocalEncoding", localEncoding, Keyword::Yes},
    {"LuName", luName, Keyword::Yes},
    {"Model", model, Keyword::No},
    {"Prefixes", prefixes, Keyword::Yes},
    {"Proxies", proxies, Keyword::Elided},
    {"Proxy", proxy, Keyword::Yes},
    {"ScreenCurSize", screenCurSize, Keyword::No},
    {"ScreenSizeCurrent", screenSizeCurrent, Keyword::Yes},
    {"ScreenSizeMax", screenSizeMax, Keyword::Yes},
    {"ScreenTraceFile", screenTraceFile, Keyword::Yes},
    {"StatsRx", statsRx, Keyword::Yes},
    {"StatsTx", statsTx, Keyword::Yes},
    {"Tasks", tasks, Keyword::Elided},
    {"TelnetHostOptions", telnetHostOptions, Keyword::Yes},
    {"TelnetMyOptions", telnetMyOptions, Keyword::Yes},
    {"TerminalName", [](const Emulator& em) { return em.terminalName(); }, Keyword::Yes},
    {"Tls", tls, Keyword::Yes},
    {"TlsProvider", tlsProvider, Keyword::Yes},
    {"Tn3270eOptions", tn3270eOptions, Keyword::Yes},
    {"TraceFile", traceFile, Keyword::Yes},
    {"Version", version, Keyword::Yes},
};

}  // namespace

void queryAction(Emulator& em, const Action& a, Reply& reply) {
  if (a.args.size() > 1) {
    reply.data.push_back("Query() requires 0 or 1 arguments");
    reply.ok = false;
    return;
  }
  if (a.args.empty()) {
    // An empty answer leaves no blank after the colon, as in s3270.
    for (const Keyword& k : kKeywords) {
      if (k.listed == Keyword::No) continue;
      std::string answer = k.listed == Keyword::Elided ? "..." : k.answer(em);
      reply.data.push_back(std::string(k.name) + ":" + (answer.empty() ? "" : " ") + answer);
    }
    return;
  }
  for (const Keyword& k : kKeywords) {
    if (strcasecmp(k.name, a.args[0].c_str()) == 0) {
      std::string answer = k.answer(em);
      for (size_t from = 0;;) {
        size_t end = answer.find('\n', from);
        reply.data.push_back(answer.substr(from, end - from));
        if (end == std::string::npos) return;
        from = end + 1;
      }
    }
  }
  reply.data.push_back("Query: Unknown parameter");
  reply.ok = false;
}

}  // namespace s3270
