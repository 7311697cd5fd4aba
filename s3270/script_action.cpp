#include "s3270/script_action.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/poll_wait.h"
#include "platform/script_child.h"
#include "platform/socket_io.h"
#include "s3270/script_loop.h"
#include "s3270/script_text.h"

namespace s3270 {

namespace {

void fail(Reply& reply, std::string text) {
  reply.data.push_back(std::move(text));
  reply.ok = false;
}

// What a started program writes on its standard output and error, kept up to a limit so
// that a talkative program cannot fill the memory; lines past it are dropped.
constexpr size_t kMaxOutput = 64 * 1024;

// The program's end of the protocol: a line is what it wrote on its action socket. While
// waiting for one, what it writes on its output is collected, so that neither side waits on
// the other with a full socket.
class ChildStream final : public ScriptStream {
 public:
  explicit ChildStream(const platform::ScriptChild& child) : child_(child) {}

  bool readLine(std::string* line) override {
    for (;;) {
      if (size_t newline = pending_.find('\n'); newline != std::string::npos) {
        *line = pending_.substr(0, newline);
        if (!line->empty() && line->back() == '\r') line->pop_back();
        pending_.erase(0, newline + 1);
        return true;
      }
      if (actionsClosed_) return false;
      platform::PollEntry entries[2] = {{child_.actions, true, false},
                                        {child_.output, true, false}};
      size_t count = outputClosed_ ? 1 : 2;
      if (platform::pollWait({entries, count}, -1).failed()) return false;
      if (count == 2 && (entries[1].readable || entries[1].hangup)) readOutput();
      if (entries[0].readable || entries[0].hangup) readActions();
    }
  }

  bool write(const std::string& text) override {
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return !platform::writeAll(child_.actions, bytes).failed();
  }

  // After the program has gone: the rest of its output.
  void drainOutput() {
    while (!outputClosed_) readOutput();
  }
  const std::string& output() const { return output_; }

 private:
  void readActions() {
    uint8_t buffer[4096];
    platform::IoResult r = platform::readSome(child_.actions, buffer);
    if (r.status == platform::IoStatus::Done) {
      pending_.append(reinterpret_cast<const char*>(buffer), r.count);
    } else if (r.status != platform::IoStatus::WouldBlock) {
      // A last line without its newline still counts.
      if (!pending_.empty()) pending_.push_back('\n');
      actionsClosed_ = true;
    }
  }
  void readOutput() {
    uint8_t buffer[4096];
    platform::IoResult r = platform::readSome(child_.output, buffer);
    if (r.status == platform::IoStatus::Done) {
      size_t room = kMaxOutput - std::min(kMaxOutput, output_.size());
      output_.append(reinterpret_cast<const char*>(buffer), std::min(r.count, room));
    } else if (r.status != platform::IoStatus::WouldBlock) {
      outputClosed_ = true;
    }
  }

  platform::ScriptChild child_;
  std::string pending_, output_;
  bool actionsClosed_ = false, outputClosed_ = false;
};

const tn3270::CodePage& pageOf(const Emulator& em) {
  std::optional<tn3270::Snapshot> shot = em.snapshot();
  return shot ? *shot->codePage : *em.options().codePage;
}

void addLines(const std::string& text, Reply& reply) {
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    reply.data.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

void sourceAction(Emulator& em, const Action& a, Reply& reply) {
  if (a.args.size() != 1) return fail(reply, "Source() requires 1 argument");
  std::ifstream file(a.args[0]);
  if (!file) return fail(reply, a.args[0] + ": " + std::strerror(errno));
  std::string line;
  while (reply.ok && !reply.quit && std::getline(file, line))
    runActionLine(em, em.utf8Text ? localFromUtf8(line, pageOf(em)) : line, reply);
}

void scriptAction(Emulator& em, const Action& a, Reply& reply) {
  if (a.args.empty()) return fail(reply, "Script() requires at least one argument");
  std::string why;
  std::optional<platform::ScriptChild> child = platform::startScriptChild(a.args, &why);
  if (!child) return fail(reply, "Script(): " + why);
  ChildStream stream(*child);
  ScriptSettings settings;
  settings.utf8 = em.utf8Text;
  ScriptEnd end = runScript(em, stream, settings);
  // Its actions are answered; the program goes on until it ends by itself.
  platform::closeFd(child->actions);
  stream.drainOutput();
  platform::closeFd(child->output);
  int status = platform::waitScriptChild(child->pid);
  addLines(stream.output(), reply);
  if (status != 0) fail(reply, "Script exited with status " + std::to_string(status));
  if (end == ScriptEnd::Quit) reply.quit = true;
}

}  // namespace s3270
