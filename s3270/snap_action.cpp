#include "s3270/snap_action.h"

#include <strings.h>

#include <cstdlib>

#include "s3270/screen_read_action.h"
#include "s3270/status_line.h"
#include "s3270/wait_action.h"

namespace s3270 {

namespace {

void fail(Reply& reply, std::string text) {
  reply.data.push_back(std::move(text));
  reply.ok = false;
}

enum class Form { Save, Status, Rows, Cols, Wait, Ascii, Ascii1, Ebcdic, Ebcdic1, ReadBuffer };

struct FormName {
  const char* name;
  Form form;
};

constexpr FormName kForms[] = {
    {"Save", Form::Save},       {"Status", Form::Status},
    {"Rows", Form::Rows},       {"Cols", Form::Cols},
    {"Wait", Form::Wait},       {"Ascii", Form::Ascii},
    {"Ascii1", Form::Ascii1},   {"Ebcdic", Form::Ebcdic},
    {"Ebcdic1", Form::Ebcdic1}, {"ReadBuffer", Form::ReadBuffer},
};

void save(Emulator& em) {
  Emulator::Saved saved;
  if (std::optional<tn3270::Snapshot> shot = em.snapshot()) saved.shot = *shot;
  StatusInput status;
  status.snapshot = em.session() ? &saved.shot : nullptr;
  status.host = em.hostShown();
  status.model = em.modelShown();
  // The status line as the action answers it, without the action's time.
  std::string line = formatStatus(status);
  saved.status = line.substr(0, line.rfind(' '));
  em.snap = std::move(saved);
}

// Snap(Wait, [timeout,] Output): waits as Wait(Output) does, then saves.
void waitThenSave(Emulator& em, std::vector<std::string> args, Reply& reply) {
  if (args.empty()) return fail(reply, "Too few arguments to Snap(Wait)");
  const std::string& first = args[0];
  char* end = nullptr;
  // The time-out is whole seconds here; anything else counts as a further word.
  std::strtol(first.c_str(), &end, 10);
  bool timed = !first.empty() && *end == '\0';
  size_t words = args.size() - (timed ? 1 : 0);
  if (words == 0) return fail(reply, "Too few arguments to Snap(Wait)");
  if (words > 1) return fail(reply, "Too many arguments to Snap(Wait)");
  if (strcasecmp(args.back().c_str(), "Output") != 0)
    return fail(reply, "Unknown parameter to Snap(Wait)");
  if (!em.connected()) return fail(reply, "Snap(): Not connected");
  waitAction(em, Action{"Wait", std::move(args)}, reply);
  if (reply.ok) save(em);
}

}  // namespace

void snapAction(Emulator& em, const Action& a, Reply& reply) {
  Form form = Form::Save;
  if (!a.args.empty()) {
    const FormName* found = nullptr;
    for (const FormName& f : kForms)
      if (strcasecmp(f.name, a.args[0].c_str()) == 0) found = &f;
    if (found == nullptr)
      return fail(reply,
                  "Snap(): Parameter must be save, status, rows, cols, Wait, Ascii, Ascii1, "
                  "Ebcdic, Ebcdic1 or ReadBuffer");
    form = found->form;
  }
  std::vector<std::string> rest(a.args.begin() + (a.args.empty() ? 0 : 1), a.args.end());
  bool simple =
      form == Form::Save || form == Form::Status || form == Form::Rows || form == Form::Cols;
  if (simple && !rest.empty()) return fail(reply, "Snap(): Extra argument(s)");
  if (form == Form::Save) return save(em);
  if (form == Form::Wait) return waitThenSave(em, std::move(rest), reply);
  if (!em.snap) return fail(reply, "Snap(): No saved state");
  const tn3270::Snapshot& shot = em.snap->shot;
  Action read{a.args[0], std::move(rest)};
  switch (form) {
    case Form::Status:
      reply.data.push_back(em.snap->status);
      return;
    case Form::Rows:
      reply.data.push_back(std::to_string(shot.screen.rows()));
      return;
    case Form::Cols:
      reply.data.push_back(std::to_string(shot.screen.cols()));
      return;
    case Form::Ascii:
    case Form::Ascii1:
      read.name = form == Form::Ascii ? "Ascii" : "Ascii1";
      return readScreen(shot, read, form == Form::Ascii ? 0 : 1, ScreenCoding::Ascii, reply);
    case Form::Ebcdic:
    case Form::Ebcdic1:
      read.name = form == Form::Ebcdic ? "Ebcdic" : "Ebcdic1";
      return readScreen(shot, read, form == Form::Ebcdic ? 0 : 1, ScreenCoding::Ebcdic, reply);
    case Form::ReadBuffer:
      return readBuffer(shot, read, reply);
    case Form::Save:
    case Form::Wait:
      break;
  }
}

}  // namespace s3270
