#include "platform/transfer_files.h"
#include "platform/os_error.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <string_view>

namespace platform {
namespace {

constexpr int kNameAttempts = 100;
constexpr std::size_t kCopyBuffer = 65536;

// Everything up to the last slash ("" for a bare name) and the rest.
std::string directoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
std::string baseOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Copies the whole of `from` into `to`; errno tells what failed.
bool copyContent(int from, int to) {
  char buffer[kCopyBuffer];
  while (true) {
    const ssize_t n = retryInterrupted([&] { return ::read(from, buffer, sizeof buffer); });
    if (n < 0) return false;
    if (n == 0) return true;
    if (!writeFully(to, buffer, std::size_t(n)).ok()) return false;
  }
}

// The staged files of a target are named ".BASE.part-PID-N" beside it.
std::string stagedPrefix(const std::string& base) {
  return "." + base + ".part-";
}

// The PID in the name of one of the target's staged files; 0 when the name is not one.
pid_t stagedFilePid(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return 0;
  name.remove_prefix(prefix.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || dash + 1 == name.size()) return 0;
  pid_t pid = 0;
  const auto [end, failed] = std::from_chars(name.data(), name.data() + dash, pid);
  if (failed != std::errc() || end != name.data() + dash || pid <= 0) return 0;
  for (char c : name.substr(dash + 1)) {
    if (c < '0' || c > '9') return 0;
  }
  return pid;
}

// Removes the target's staged files that this user's processes left when they ended before
// their transfer did (killed, or the machine went down). A staged file of a process that still
// runs, or of another user, stays.
void removeLeftStagedFiles(const std::string& directory, const std::string& base) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return;
  const std::string prefix = stagedPrefix(base);
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t pid = stagedFilePid(entry->d_name, prefix);
    if (pid == 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

}  // namespace

std::unique_ptr<SourceFile> SourceFile::open(const std::string& path, Os2Error* error) {
  // Without O_NONBLOCK a pipe nobody writes would hold up the open before it is refused.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = os2ErrorFromErrno(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    *error = kAccessDenied;
    return nullptr;
  }
  *error = kNoError;
  return std::unique_ptr<SourceFile>(new SourceFile(fd));
}

SourceFile::~SourceFile() {
  ::close(fd_);
}

// Returns 0 at the end of the file, and -1 with error_ set on failure; a count below size is not
// an error.
long SourceFile::read(void* buffer, std::size_t size) {
  const ssize_t n = retryInterrupted([&] { return ::read(fd_, buffer, size); });
  if (n >= 0) return long(n);
  error_ = os2ErrorFromErrno(errno);
  return -1;
}

std::unique_ptr<StagedFile> StagedFile::create(const std::string& named, bool append,
                                               Os2Error* error) {
  std::string target = named;
  struct stat link {};
  if (::lstat(named.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    // Another user's link is not followed: it could lead the file to where they can read it.
    if (link.st_uid != ::geteuid()) {
      *error = kAccessDenied;
      return nullptr;
    }
    char resolved[PATH_MAX];
    if (::realpath(named.c_str(), resolved) != nullptr) target = resolved;
  }
  struct stat st {};
  bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    *error = kAccessDenied;
    return nullptr;
  }
  if (!exists && errno != ENOENT) {
    *error = os2ErrorFromErrno(errno);
    return nullptr;
  }
  int existing = -1;
  if (exists && append) {
    existing = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (existing < 0) {
      *error = os2ErrorFromErrno(errno);
      return nullptr;
    }
  }
  removeLeftStagedFiles(directoryOf(target), baseOf(target));
  std::string stem =
      directoryOf(target) + stagedPrefix(baseOf(target)) + std::to_string(::getpid()) + "-";
  int fd = -1;
  std::string staged;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    staged = stem + std::to_string(attempt);
    fd = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *error = os2ErrorFromErrno(errno);
    if (existing >= 0) ::close(existing);
    return nullptr;
  }
  std::unique_ptr<StagedFile> file(new StagedFile(fd, staged, target));
  if (exists && ::fchmod(fd, st.st_mode & 07777) != 0) {
    *error = os2ErrorFromErrno(errno);
    if (existing >= 0) ::close(existing);
    return nullptr;
  }
  if (existing >= 0) {
    bool copied = copyContent(existing, fd);
    int copyErrno = errno;
    ::close(existing);
    if (!copied) {
      *error = os2ErrorFromErrno(copyErrno);
      return nullptr;
    }
  }
  *error = kNoError;
  return file;
}

StagedFile::~StagedFile() {
  ::close(fd_);
  if (!committed_) ::unlink(staged_.c_str());
}

bool StagedFile::write(const void* data, std::size_t size) {
  const OsError failed = writeFully(fd_, data, size).error;
  if (!failed.failed()) return true;
  error_ = os2ErrorFromErrno(failed.number);
  return false;
}

Os2Error StagedFile::commit() {
  // The data must reach the disk before the name points to it, or a crash could leave the target
  // incomplete. If fsync fails, the rename is not tried.
  if (::fsync(fd_) != 0 || ::rename(staged_.c_str(), target_.c_str()) != 0) {
    error_ = os2ErrorFromErrno(errno);
    return error_;
  }
  // Tells the destructor that the temporary name is gone and must not be unlinked.
  committed_ = true;
  return kNoError;
}

}  // namespace platform
