// The local files of an IND$FILE transfer: a file read from start to end, and a file written
// under a name of its own beside the target, which takes the target's name only when the
// transfer has succeeded (so that a failed transfer leaves nothing half-written there).
// Errors are OS/2 codes.
//
//   Os2Error error;
//   auto out = StagedFile::create("report.txt", false, &error);
//   out->write(data, size);
//   error = out->commit();   // now report.txt is complete; the destructor of an uncommitted
//                            // file removes it
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/error_codes.h"

namespace platform {

class SourceFile {
 public:
  // Opens a regular file for reading; nothing when it cannot (error: kFileNotFound,
  // kPathNotFound, kAccessDenied, ...; a directory, device or pipe gives kAccessDenied, at
  // once).
  static std::unique_ptr<SourceFile> open(const std::string& path, Os2Error* error);
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  // Bytes read, 0 at the end of the file, -1 on an error (see lastError).
  long read(void* buffer, std::size_t size);
  Os2Error lastError() const { return error_; }
  // For another process to read the file (passed over a socket); it shares the offset.
  int descriptor() const { return fd_; }

 private:
  explicit SourceFile(int fd) : fd_(fd) {}
  int fd_;
  Os2Error error_ = kNoError;
};

class StagedFile {
 public:
  // Creates the staged file beside the target. With append it starts with a copy of what the
  // target holds (when it exists). An existing target must be a regular file; its
  // permissions carry over. A target that is a symbolic link of the user's is written where it
  // points; another user's link is refused (kAccessDenied).
  // Staged files of the same target that the user's ended processes left are removed first.
  static std::unique_ptr<StagedFile> create(const std::string& target, bool append,
                                            Os2Error* error);
  // Removes the staged file unless it was committed.
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Writes all of data; false on an error (see lastError).
  bool write(const void* data, std::size_t size);
  // Flushes the file to disk and gives it the target's name.
  Os2Error commit();
  Os2Error lastError() const { return error_; }
  // For another process to write the staged file (passed over a socket); it shares the offset.
  int descriptor() const { return fd_; }

 private:
  StagedFile(int fd, std::string staged, std::string target)
      : fd_(fd), staged_(std::move(staged)), target_(std::move(target)) {}
  int fd_;
  std::string staged_;
  std::string target_;
  bool committed_ = false;
  Os2Error error_ = kNoError;
};

}  // namespace platform
