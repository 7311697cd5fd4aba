// talvor started on a pipe of the benchmark's own, as the pipe clients start it.
//
//   TalvorPipe talvor("\\pipe\\bench");
//   if (!talvor.ok()) ...;
//   std::string reply = talvor.transact("5");
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include <unistd.h>

#include "pipeclient/argument_block.h"
#include "pipeclient/connection.h"
#include "pipeclient/talvor_start.h"
#include "platform/named_pipe.h"

class TalvorPipe {
 public:
  // Starts $TALVOR_PROGRAM (else the given program) with the pipe directory in a fresh
  // temporary directory.
  TalvorPipe(const char* pipeName, const char* program) {
    using namespace platform;
    if (::mkdtemp(dir_) == nullptr) return;
    ::setenv("TALVOR_PIPE_DIR", dir_, 1);
    ::setenv("TALVOR_PROGRAM", program, 0);
    char block[256];
    pipeclient::buildArgumentBlock(pipeName, block, sizeof block);
    ok_ = DosMakeNmPipe(pipeclient::pipeNameOf(block), &pipe_, kNpOpenMode, kNpPipeMode, 4096, 4096,
                        5000) == kNoError &&
          pipeclient::startTalvor(block, pipe_) == kNoError &&
          pipeclient::connectWithRetries(pipe_, {2000, 5}, nullptr) == kNoError;
  }
  ~TalvorPipe() {
    platform::closeNamedPipe(pipe_);
    ::rmdir(dir_);
  }
  TalvorPipe(const TalvorPipe&) = delete;
  TalvorPipe& operator=(const TalvorPipe&) = delete;

  bool ok() const { return ok_; }

  // One transaction; an empty reply when it failed.
  std::string transact(std::string_view command) {
    std::size_t got = 0;
    if (platform::DosTransactNmPipe(pipe_, command.data(), command.size(), reply_, sizeof reply_,
                                    &got) != platform::kNoError) {
      return {};
    }
    return std::string(reply_, got);
  }

 private:
  char dir_[32] = "/tmp/talvor-bench-XXXXXX";
  platform::Hpipe pipe_ = 0;
  bool ok_ = false;
  char reply_[8192];
};
