#include "platform/log_file.h"
#include "platform/os_error.h"
#include "platform/user_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace platform {

std::unique_ptr<LogFile> LogFile::open(const std::string& path, std::uint64_t maxBytes,
                                       std::string* error) {
  const int fd = openUserFile(path, UserFileWrite::Append, error);
  if (fd < 0) return nullptr;
  struct stat st {};
  ::fstat(fd, &st);
  return std::unique_ptr<LogFile>(new LogFile(fd, path, maxBytes, std::uint64_t(st.st_size)));
}

LogFile::~LogFile() {
  ::close(fd_);
}

bool LogFile::append(std::string_view record) {
  if (maxBytes_ != 0 && size_ > 0 && size_ + record.size() > maxBytes_) rotate();
  if (!writeFully(fd_, record.data(), record.size()).ok()) return false;
  size_ += record.size();
  return true;
}

// The full file becomes path.old; the records go on in a new file of the same name.
void LogFile::rotate() {
  if (::rename(path_.c_str(), (path_ + ".old").c_str()) != 0) return;
  std::string why;
  int fd = openUserFile(path_, UserFileWrite::Append, &why);
  if (fd < 0) return;  // the renamed file stays open and takes the records
  ::close(fd_);
  fd_ = fd;
  size_ = 0;
}

std::string timeOfDayStamp() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  char text[32];  // room for any int the fields could hold, though each has two digits
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                int(now.tv_nsec / 1'000'000L));
  return text;
}

std::string dateTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace platform
