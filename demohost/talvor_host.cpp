// talvor-host: the demo host as a program listening on a TCP port.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "demohost/host_options.h"
#include "demohost/record_relay.h"
#include "demohost/replay_files.h"
#include "demohost/replay_session.h"
#include "demohost/server.h"
#include "demohost/tls_transport.h"
#include "platform/descriptor_limit.h"
#include "platform/poll_wait.h"
#include "platform/socket_io.h"

namespace {

// Logs go to stderr, which leaves stdout to the help, the version and the listening line.
void logLine(const std::string& line) {
  std::fprintf(stderr, "talvor-host: %s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The password should not stay readable in the process list.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (!demohost::namesPassword(argv[i])) continue;
    char* value = std::strchr(argv[i], '=');
    if (value != nullptr)
      std::memset(value + 1, 'x', std::strlen(value + 1));
    else if (++i < argc)
      std::memset(argv[i], 'x', std::strlen(argv[i]));
  }

  demohost::ProgramOptions options;
  std::string error;
  if (!demohost::parseProgramOptions(args, options, error)) {
    std::fprintf(stderr, "talvor-host: %s\nTry 'talvor-host --help'.\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(demohost::usageText(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("talvor-host %s\n", TALVOR_VERSION);
    return 0;
  }
  if (!options.check.empty()) return demohost::checkRecordingFile(options.check);
  std::vector<demohost::ReplaySource> recordings;
  demohost::ReplaySettings replay{
      options.strict ? recording::MatchRule::Strict : recording::MatchRule::Loose,
      options.paceRecorded, options.config.idleMs};
  if (!demohost::loadRecordings(options.replay, replay.rule, recordings, error)) {
    logLine(error);
    return 1;
  }

  // A descriptor per session: the soft limit goes as high as the hard one allows, and the
  // sessions stay within it.
  size_t files = platform::raiseOpenFileLimit();
  size_t room = files > demohost::Server::kDescriptorsBesideSessions
                    ? files - demohost::Server::kDescriptorsBesideSessions
                    : 1;
  if (options.config.maxSessions > room) {
    logLine("serving at most " + std::to_string(room) + " sessions, as the open-file limit (" +
            std::to_string(files) + ") allows, not " + std::to_string(options.config.maxSessions));
    options.config.maxSessions = room;
  }

  std::unique_ptr<demohost::TlsContext> tls;
  if (!options.tlsCertificate.empty()) {
    tls = demohost::TlsContext::load(options.tlsCertificate, options.tlsKey, error);
    if (!tls) {
      logLine(error);
      return 1;
    }
  }
  platform::OsResult<int> stop = platform::watchStopSignals();
  if (!stop.ok()) {
    logLine(stop.error.text());
    return 1;
  }
  platform::SocketResult listener = platform::listenTcp(options.host, options.port);
  if (!listener.ok()) {
    logLine("cannot listen on " + options.host + ":" + std::to_string(options.port) + ": " +
            listener.error.text());
    return 1;
  }
  std::printf("listening on %s\n", platform::localAddress(listener.value).c_str());
  std::fflush(stdout);

  if (!options.recordFile.empty()) {
    demohost::RelaySettings relay{options.recordFile, options.upstream, {}, options.recordSecrets};
    relay.upstreamOptions.tls = options.upstreamTls;
    demohost::RecordRelay(relay, logLine).run(listener.value, tls.get(), stop.value);
    logLine("stopping on " + platform::takeStopSignal(stop.value));
    return 0;
  }
  demohost::Server::SessionMaker replaying;
  if (!recordings.empty()) {
    replaying = [&](const std::string& peer, int64_t now, bool) {
      return std::make_unique<demohost::ReplaySession>(recordings, replay, peer, logLine, now);
    };
  }
  demohost::Server server(options.config, logLine, {}, replaying);
  server.addListener(listener.value, tls.get(), options.startTls);
  server.run(stop.value);
  logLine("stopping on " + platform::takeStopSignal(stop.value));
  return 0;
}
