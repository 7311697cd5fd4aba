#include "s3270/query_action.h"

#include <strings.h>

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
  return em.options().model.terminalType();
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

struct Keyword {
  const char* name;
  std::string (*answer)(const Emulator&);
  bool listed;  // in the answer of Query() without a keyword
};

// The keywords, in the order Query() lists them.
constexpr Keyword kKeywords[] = {
    {"Cursor", cursor, false},
    {"Cursor1", cursor1, true},
    {"Formatted", formatted, true},
    {"Host", host, true},
    {"LuName", luName, true},
    {"Model", model, false},
    {"ScreenCurSize", screenCurSize, false},
    {"ScreenSizeCurrent", screenSizeCurrent, true},
    {"TerminalName", model, true},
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
      if (k.listed) reply.data.push_back(std::string(k.name) + ": " + k.answer(em));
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
