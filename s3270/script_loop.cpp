#include "s3270/script_loop.h"

#include <chrono>
#include <iostream>

#include "platform/poll_wait.h"
#include "platform/socket_io.h"
#include "s3270/actions.h"
#include "s3270/script_text.h"
#include "s3270/status_line.h"

namespace s3270 {

bool StandardStream::readLine(std::string* line) {
  return static_cast<bool>(std::getline(std::cin, *line));
}

bool StandardStream::write(const std::string& text) {
  std::cout << text << std::flush;
  return static_cast<bool>(std::cout);
}

SocketStream::~SocketStream() {
  platform::closeFd(fd_);
}

bool SocketStream::readLine(std::string* line) {
  for (;;) {
    if (size_t newline = pending_.find('\n'); newline != std::string::npos) {
      *line = pending_.substr(0, newline);
      if (!line->empty() && line->back() == '\r') line->pop_back();
      pending_.erase(0, newline + 1);
      return true;
    }
    uint8_t buffer[4096];
    platform::IoResult r = platform::readSome(fd_, buffer);
    if (r.status == platform::IoStatus::Done) {
      pending_.append(reinterpret_cast<const char*>(buffer), r.count);
      continue;
    }
    if (r.status == platform::IoStatus::WouldBlock) {
      platform::PollEntry entry{fd_, true, false};
      if (platform::pollWait({&entry, 1}, -1).failed()) return false;
      continue;
    }
    // The end: a last line without its newline still counts.
    if (pending_.empty()) return false;
    *line = std::move(pending_);
    pending_.clear();
    return true;
  }
}

bool SocketStream::write(const std::string& text) {
  std::span<const uint8_t> rest(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  while (!rest.empty()) {
    platform::IoResult r = platform::writeSome(fd_, rest);
    if (r.status == platform::IoStatus::Done) {
      rest = rest.subspan(r.count);
    } else if (r.status == platform::IoStatus::WouldBlock) {
      platform::PollEntry entry{fd_, false, true};
      if (platform::pollWait({&entry, 1}, -1).failed()) return false;
    } else {
      return false;
    }
  }
  return true;
}

namespace {

const tn3270::CodePage& pageOf(const Emulator& em) {
  std::optional<tn3270::Snapshot> shot = em.snapshot();
  return shot ? *shot->codePage : *em.options().codePage;
}

std::string answer(const Emulator& em, const Reply& reply, double seconds, bool utf8) {
  std::string text;
  for (const std::string& line : reply.data) {
    std::string shown = line;
    if (utf8 && !reply.utf8) shown = utf8FromLocal(line, pageOf(em));
    if (!utf8 && reply.utf8) shown = localFromUtf8(line, pageOf(em));
    text += "data: " + shown + "\n";
  }
  std::optional<tn3270::Snapshot> shot = em.snapshot();
  StatusInput status;
  status.snapshot = shot ? &*shot : nullptr;
  status.host = em.hostShown();
  status.model = em.modelShown();
  status.seconds = seconds;
  text += formatStatus(status) + "\n" + (reply.ok ? "ok" : "error") + "\n";
  return text;
}

}  // namespace

ScriptEnd runScript(Emulator& em, ScriptStream& stream, const ScriptSettings& settings) {
  std::string line;
  for (;;) {
    // The login macro runs once the connection is up, its answer seen by nobody.
    if (em.takeNewConnection() && !settings.loginMacro.empty()) {
      Reply unseen;
      runActionLine(em, settings.loginMacro, unseen);
    }
    if (!stream.readLine(&line)) return ScriptEnd::EndOfInput;
    auto start = std::chrono::steady_clock::now();
    Reply reply;
    runActionLine(em, settings.utf8 ? localFromUtf8(line, pageOf(em)) : line, reply);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!stream.write(answer(em, reply, took.count(), settings.utf8))) return ScriptEnd::EndOfInput;
    if (reply.quit) return ScriptEnd::Quit;
  }
}

}  // namespace s3270
