// The demo host inside the calling process, on an in-memory connection: one end of an
// AF_UNIX socket pair is served by a background thread, the other end goes to the caller,
// who speaks TN3270 on it exactly as to a remote host.
//
//   std::string error;
//   auto host = demohost::startEmbedded(config, error);
//   int fd = host->clientFd();   // the caller's end; the caller closes it
//   ...
//   host->stop();                // also done by the destructor
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "demohost/host_config.h"
#include "platform/poll_wait.h"

namespace demohost {

class EmbeddedHost {
 public:
  EmbeddedHost(const HostConfig& config, int hostFd, int clientFd, LogSink log);
  ~EmbeddedHost();
  EmbeddedHost(const EmbeddedHost&) = delete;
  EmbeddedHost& operator=(const EmbeddedHost&) = delete;

  int clientFd() const { return clientFd_; }
  bool running() const { return thread_.joinable(); }
  // Ends the host side (the caller's end then reads end of input) and waits for the thread.
  void stop();

 private:
  platform::Waker stop_;
  int clientFd_;
  std::thread thread_;
};

// nullptr and `error` when no socket pair or thread can be had. log may be empty.
std::unique_ptr<EmbeddedHost> startEmbedded(const HostConfig& config, std::string& error,
                                            LogSink log = {});

}  // namespace demohost
