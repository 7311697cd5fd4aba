// talvor-s3270: s3270's scripting protocol on standard input and output. Each input line
// holds one or more actions; the answer is their data lines, the status line, and ok or error.
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "platform/signals.h"
#include "s3270/actions.h"
#include "s3270/s3270_options.h"
#include "s3270/status_line.h"

namespace {

std::string baseName(const char* path) {
  std::string p = path;
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

void answer(s3270::Emulator& em, const s3270::Reply& reply, double seconds) {
  for (const std::string& line : reply.data) std::cout << "data: " << line << '\n';
  std::optional<tn3270::Snapshot> shot = em.snapshot();
  s3270::StatusInput status;
  status.snapshot = shot ? &*shot : nullptr;
  status.host = em.hostShown();
  status.model = em.options().model.number;
  status.seconds = seconds;
  std::cout << s3270::formatStatus(status) << '\n' << (reply.ok ? "ok" : "error") << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  platform::ignoreBrokenPipes();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::vector<std::string> errors;
  std::optional<s3270::Options> options = s3270::parseOptions(args, baseName(argv[0]), &errors);
  if (!options) {
    for (const std::string& line : errors) std::cerr << line << '\n';
    return 1;
  }
  tn3270::SessionOptions sessionOptions;
  sessionOptions.model = options->model;
  s3270::Emulator emulator(sessionOptions, options->port);
  if (options->host) {
    std::string error;
    std::optional<s3270::HostName> name =
        s3270::parseHostName(*options->host, options->port, &error);
    if (!name || !emulator.connect(*name, &error)) {
      std::cerr << "Connection failed:\n" << error << '\n';
      return 1;
    }
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    auto start = std::chrono::steady_clock::now();
    s3270::Reply reply;
    size_t pos = 0;
    while (reply.ok && !reply.quit) {
      s3270::ParseStep step = s3270::parseNextAction(line, pos);
      if (step.kind == s3270::ParseStep::End) break;
      if (step.kind == s3270::ParseStep::Error) {
        reply.data.push_back(step.error);
        reply.ok = false;
        break;
      }
      s3270::runAction(emulator, step.action, reply);
    }
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    answer(emulator, reply, took.count());
    if (reply.quit) break;
  }
  emulator.disconnect();
  return 0;
}
