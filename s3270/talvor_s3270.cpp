// talvor-s3270: s3270's scripting protocol on standard input and output, or on the script
// connections of -scriptport, one at a time.
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/locale_charset.h"
#include "platform/process_info.h"
#include "platform/signals.h"
#include "platform/socket_io.h"
#include "s3270/s3270_options.h"
#include "s3270/script_loop.h"
#include "s3270/script_port.h"

namespace {

std::string baseName(const char* path) {
  std::string p = path;
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Serves script connections one after another until one asks to quit, or, with once, until
// the first has closed. Status 1 when the port cannot be had.
int serveScriptPort(s3270::Emulator& emulator, const s3270::Options& options,
                    const s3270::ScriptSettings& settings) {
  const s3270::ScriptPortAddress& address = *options.scriptPort;
  s3270::ScriptListener listener = s3270::listenForScripts(address);
  if (listener.fd < 0) {
    std::cerr << "script socket " << listener.error << '\n';
    return 1;
  }
  int status = 0;
  for (;;) {
    int fd = s3270::acceptScript(listener.fd);
    if (fd < 0) {
      std::cerr << "script socket: accept failed\n";
      status = 1;
      break;
    }
    // As s3270's -scriptportonce, nobody else is let in after the first.
    if (options.scriptPortOnce) platform::closeFd(std::exchange(listener.fd, -1));
    s3270::SocketStream stream(fd);
    if (s3270::runScript(emulator, stream, settings) == s3270::ScriptEnd::Quit) break;
    if (options.scriptPortOnce) break;
  }
  if (listener.fd >= 0) platform::closeFd(listener.fd);
  if (!address.path.empty()) {
    std::error_code ignored;
    std::filesystem::remove(address.path, ignored);
  }
  return status;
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
  for (const std::string& line : options->warnings) std::cerr << line << '\n';
  tn3270::SessionOptions sessionOptions = options->session;
  if (options->trace) {
    sessionOptions.traceFile = !options->traceFile.empty()
                                   ? options->traceFile
                                   : "/tmp/x3trc." + std::to_string(platform::thisProcess());
  }
  s3270::Emulator emulator(sessionOptions, options->port);
  if (options->host) {
    std::string error;
    bool syntax = false;
    std::optional<s3270::HostName> name =
        s3270::parseHostName(*options->host, options->port, &error, &syntax);
    if (!name || !emulator.connect(*name, &error)) {
      std::cerr << (syntax ? "" : "Connection failed:\n") << error << '\n';
      return 1;
    }
  }
  if (options->socket && !options->scriptPort) {
    options->scriptPort.emplace();
    options->scriptPort->path = "/tmp/x3sck." + std::to_string(platform::thisProcess());
  }
  s3270::ScriptSettings settings;
  settings.utf8 = options->utf8 || platform::localeIsUtf8();
  emulator.utf8Text = settings.utf8;
  settings.loginMacro = options->loginMacro;
  int status = 0;
  if (options->scriptPort) {
    status = serveScriptPort(emulator, *options, settings);
  } else {
    s3270::StandardStream stream;
    s3270::runScript(emulator, stream, settings);
  }
  emulator.disconnect();
  return status;
}
