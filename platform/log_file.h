// A private log file that programs append records to, opened as user_file.h says (a trace
// holds what the host showed): mode 0600 whatever the umask, never through a link nor into
// another user's file; closed on exec, and, with a size limit, rotated to one ".old" file
// beside it so that a long-running session cannot fill the disk.
//
//   std::string error;
//   auto log = platform::LogFile::open("session.trc", 8 << 20, &error);  // 0: no limit
//   log->append(platform::timeOfDayStamp() + " connected\n");
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class LogFile {
 public:
  // Opens the file for appending, creating it when it is missing; nullptr and the reason
  // when it is refused or cannot be opened. maxBytes 0: no limit.
  static std::unique_ptr<LogFile> open(const std::string& path, std::uint64_t maxBytes,
                                       std::string* error);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Appends one record whole. When it would take the file past the limit, the file first
  // becomes path.old (replacing an older one) and a new file is started; a record larger than
  // the limit still goes into the new file whole, and when the file cannot be rotated the
  // record goes on at its end rather than being lost. False when it could not be written.
  bool append(std::string_view record);

 private:
  LogFile(int fd, std::string path, std::uint64_t maxBytes, std::uint64_t size)
      : fd_(fd), path_(std::move(path)), maxBytes_(maxBytes), size_(size) {}
  void rotate();

  int fd_;
  std::string path_;
  std::uint64_t maxBytes_;
  std::uint64_t size_;
};

// The local time of day to the millisecond, "HH:MM:SS.mmm", for stamping records.
std::string timeOfDayStamp();

// The local date and time, "YYYY-MM-DD HH:MM:SS", for records kept longer than a day.
std::string dateTimeStamp();

}  // namespace platform
