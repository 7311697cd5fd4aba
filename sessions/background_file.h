// The local file of a transfer, read ahead or written behind by a thread of its own, so that
// the session's lock never waits for the file: a pipe nobody feeds, or a hung file system,
// holds up that thread only. The transfer takes what was read and gives what is to be
// written through a bounded buffer; when it would wait (tn3270::TransferFile::mustWait) it
// holds its answer to the host, and the thread calls `ready` once the file can go on, for
// the session to send that answer (tn3270::Session::resumeTransfer).
//
//   sessions::BackgroundFile file(fd, true, [&session] { session.resumeTransfer(); });
//   tn3270::FileTransfer ft(mode, page, file, bufferSize);
//   ... the transfer runs ...
//   platform::Os2Error error = file.error();
#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "platform/error_codes.h"
#include "tn3270/file_transfer.h"

namespace sessions {

class BackgroundFile final : public tn3270::TransferFile {
 public:
  // fd: the file, read (upload) or written; not owned, the thread works on a duplicate.
  BackgroundFile(int fd, bool upload, std::function<void()> ready);
  // Stops the thread. One held up in a system call is left to end on its own.
  ~BackgroundFile() override;
  BackgroundFile(const BackgroundFile&) = delete;
  BackgroundFile& operator=(const BackgroundFile&) = delete;

  std::optional<size_t> read(std::span<uint8_t> buffer) override;
  bool write(std::span<const uint8_t> data) override;
  bool mustWait(Need need, size_t bytes) const override;
  bool flush() override;
  // The OS/2 code of a failed read or write, kNoError while none failed.
  platform::Os2Error error() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace sessions
