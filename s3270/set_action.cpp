#include "s3270/set_action.h"

#include <strings.h>

#include <cstdio>

#include "s3270/xrm_resources.h"

namespace s3270 {

namespace {

void fail(Reply& reply, std::string text) {
  reply.data.push_back(std::move(text));
  reply.ok = false;
}

std::string shown(bool value) {
  return value ? "true" : "false";
}

struct Setting {
  const char* name;
  bool boolean;  // true or false; otherwise text
  std::string (*get)(const Emulator& em);
  // Changes it; an error line, or "" when it took the value. nullptr: fixed when the program
  // starts, by the option it names.
  std::string (*set)(Emulator& em, bool on, const std::string& value);
  const char* option;  // for the fixed ones
};

std::string insertMode(const Emulator& em) {
  std::optional<tn3270::Snapshot> shot = em.snapshot();
  return shown(shot && em.connected() && shot->oia.insertMode);
}

// The keyboard's insert mode, switched by its key; with no host there is none to switch.
std::string setInsertMode(Emulator& em, bool on, const std::string&) {
  HostLink* link = em.session();
  if (link == nullptr || !em.connected() || link->header().insertMode == on) return "";
  link->press(tn3270::Key::InsertToggle);
  return "";
}

std::string model(const Emulator& em) {
  std::string type = em.model().terminalType();
  return type.starts_with("IBM-") ? type.substr(4) : type;
}

std::string codePage(const Emulator& em) {
  char name[16];
  std::snprintf(name, sizeof name, "cp%03u", unsigned{em.options().codePage->number});
  return name;
}

std::string verifyHostCert(const Emulator& em) {
  return shown(em.options().tls.verify);
}

// The settings, in the order Set() lists them.
constexpr Setting kSettings[] = {
    {"codePage", false, codePage, nullptr, "-codepage"},
    {"insertMode", true, insertMode, setInsertMode, nullptr},
    {"model", false, model, nullptr, "-model"},
    {"verifyHostCert", true, verifyHostCert, nullptr, "-noverifycert"},
};

const Setting* find(const std::string& name) {
  for (const Setting& s : kSettings)
    if (strcasecmp(s.name, name.c_str()) == 0) return &s;
  return nullptr;
}

void list(const Emulator& em, Reply& reply) {
  for (const Setting& s : kSettings) reply.data.push_back(std::string(s.name) + ": " + s.get(em));
}

// Sets one; the action's name (Set or Toggle) starts its messages.
bool change(Emulator& em, const Setting& s, const std::string& value, const std::string& action,
            Reply& reply) {
  bool on = false;
  if (s.boolean) {
    std::optional<bool> b = resourceBoolean(value);
    if (!b) return fail(reply, action + "(): " + s.name + " value must be true or false"), false;
    on = *b;
  }
  if (s.set == nullptr) {
    fail(reply,
         em.connected() && std::string(s.name) == "model"
             ? "Cannot change model or oversize while connected"
             : action + "(): " + s.name + " is fixed when the program starts (" + s.option + ")");
    return false;
  }
  std::string problem = s.set(em, on, value);
  if (!problem.empty()) return fail(reply, problem), false;
  return true;
}

}  // namespace

void setAction(Emulator& em, const Action& a, Reply& reply) {
  if (a.args.empty()) return list(em, reply);
  if (a.args.size() > 1 && a.args.size() % 2 == 1)
    return fail(reply, "Set(): '" + a.args.back() + "' requires a value");
  for (size_t i = 0; i < a.args.size(); i += 2) {
    const Setting* s = find(a.args[i]);
    if (s == nullptr) return fail(reply, "Set(): Unknown toggle name '" + a.args[i] + "'");
    if (a.args.size() == 1) return reply.data.push_back(s->get(em));
    if (!change(em, *s, a.args[i + 1], "Set", reply)) return;
  }
}

void toggleAction(Emulator& em, const Action& a, Reply& reply) {
  if (a.args.empty()) return list(em, reply);
  if (a.args.size() > 2) return fail(reply, "Toggle() requires 0, 1 or 2 arguments");
  const Setting* s = find(a.args[0]);
  if (s == nullptr) return fail(reply, "Toggle(): Unknown toggle name '" + a.args[0] + "'");
  if (a.args.size() == 2) {
    change(em, *s, a.args[1], "Toggle", reply);
    return;
  }
  if (!s->boolean) return fail(reply, "Toggle(): '" + a.args[0] + "' requires a value");
  change(em, *s, s->get(em) == "true" ? "false" : "true", "Toggle", reply);
}

}  // namespace s3270
