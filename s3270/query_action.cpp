#include "s3270/query_action.h"

#include <strings.h>

#include <chrono>
#include <cstdio>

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
  std::string (*answer)(const Emulator&);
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
    {"CodePage", codePage, Keyword::Yes},
    {"ConnectTime", connectTime, Keyword::Yes},
    {"ConnectionState", connectionState, Keyword::Yes},
    {"Cursor", cursor, Keyword::No},
    {"Cursor1", cursor1, Keyword::Yes},
    {"Formatted", formatted, Keyword::Yes},
    {"Host", host, Keyword::Yes},
    {"LocalEncoding", localEncoding, Keyword::Yes},
    {"LuName", luName, Keyword::Yes},
    {"Model", model, Keyword::No},
    {"Prefixes", prefixes, Keyword::Yes},
    {"ScreenCurSize", screenCurSize, Keyword::No},
    {"ScreenSizeCurrent", screenSizeCurrent, Keyword::Yes},
    {"ScreenSizeMax", screenSizeMax, Keyword::Yes},
    {"TerminalName", [](const Emulator& em) { return em.terminalName(); }, Keyword::Yes},
    {"Tls", tls, Keyword::Yes},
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
    for (const Keyword& k : kKeywords)
      if (k.listed != Keyword::No)
        reply.data.push_back(std::string(k.name) + ": " +
                             (k.listed == Keyword::Elided ? "..." : k.answer(em)));
    return;
  }
  for (const Keyword& k : kKeywords) {
    if (strcasecmp(k.name, a.args[0].c_str()) == 0) {
      reply.data.push_back(k.answer(em));
      return;
    }
  }
  reply.data.push_back("Query: Unknown parameter");
  reply.ok = false;
}

}  // namespace s3270
