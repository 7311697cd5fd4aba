/*
 * Turns a pipe name into the paths of a socket file and its lock file. pipePaths rejects a bad
 * name, has pipeDirectory choose and if need be create the directory, and passes both to
 * pipePathsIn, which encodes the name and fits it to a socket address. The directory pipeDirectory
 * picks has passed a test of type, owner and write bits. The functions that return only a
 * directory's name create nothing, so their answer depends on the environment and the file system
 * at the time of the call.
 */
#include "platform/pipe_directory.h"

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/sha256.h"

namespace platform {

namespace {

// Room for the path in a socket address, its closing zero byte excluded.
constexpr std::size_t kMaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;
// Hex digits of the digest that stands for a long name (128 bits).
constexpr std::size_t kDigestHexDigits = 32;

// Limited to ASCII and independent of the locale, so bytes from 0x80 up pass unchanged and a name
// maps to the same file in whatever process asks.
char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Upper case letters are missing because encodePipeOwnName lowers them before it asks.
bool keptAsIs(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// "~" and hex digits of the SHA-256 of the encoded name: '~' never occurs in an encoding.
std::string digestName(const std::string& encoded) {
  // Hashes the encoded form, not the raw name, so names that differ only in case share one digest.
  const Sha256Digest md = sha256(encoded);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "~";
  // A byte gives two digits, so 16 bytes of the digest are used and the name is 33 characters long
  // with its '~'.
  for (std::size_t i = 0; i < kDigestHexDigits / 2; ++i) {
    out += kHex[md[i] >> 4];
    out += kHex[md[i] & 0xF];
  }
  return out;
}

// Creates the last part of the path only; a missing parent comes back as the error of mkdir. A new
// directory and an existing one go through the same test.
Os2Error ensurePrivateDirectory(const std::string& dir) {
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return os2ErrorFromErrno(errno);
  struct stat st {};
  // With stat, a symbolic link here would pass as the directory it points to.
  if (::lstat(dir.c_str(), &st) != 0) return os2ErrorFromErrno(errno);
  // Only write permission for others counts, not read permission: mode 0755 passes, 0775 is
  // refused.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return kAccessDenied;
  return kNoError;
}

// Said once per process, on the first pipe that takes the fallback.
void tellOfFallback(const std::string& refused, const std::string& fallback) {
  static std::atomic<bool> told{false};
  // exchange sets the flag and returns its old value in one step, so of several threads arriving
  // together one prints.
  if (told.exchange(true)) return;
  std::fprintf(stderr, "%s: %s is not a private directory of this user; pipes are in %s instead\n",
               program_invocation_short_name, refused.c_str(), fallback.c_str());
  std::fflush(stderr);
}

}  // namespace

std::string homePipeDirectoryName() {
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r stores the entry's strings in this buffer, so pw_dir is valid only while it lives
  // and is copied below.
  std::vector<char> buffer(16384);
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || entry.pw_dir == nullptr || entry.pw_dir[0] != '/')
    return {};
  const std::string home = entry.pw_dir;
  // A home of "/" adds nothing, which gives "/.talvor-pipes" without a doubled slash.
  return (home == "/" ? "" : home) + "/.talvor-pipes";
}

Os2Error homePipeDirectory(std::string* directory) {
  const std::string dir = homePipeDirectoryName();
  if (dir.empty()) return kAccessDenied;
  // "/home/ann/.talvor-pipes" gives "/home/ann"; "/.talvor-pipes" gives an empty string, which the
  // check below reads as "/".
  const std::string home = dir.substr(0, dir.rfind('/'));
  struct stat st {};
  // stat follows links, so a home directory reached through a symbolic link is judged by its
  // target.
  if (::stat(home.empty() ? "/" : home.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return kAccessDenied;
  if (const Os2Error rc = ensurePrivateDirectory(dir); rc != kNoError) return rc;
  *directory = dir;
  return kNoError;
}

std::string encodePipeOwnName(std::string_view ownName) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(ownName.size());
  for (char raw : ownName) {
    // Lowering comes before the test, so "My Pipe.1" becomes "my%20pipe%2E1".
    const char c = lowerAscii(raw);
    if (keptAsIs(c)) {
      out += c;
    } else {
      // Where char is signed, a byte such as 0xE9 would be negative and shift to a negative index.
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

namespace {

// $XDG_RUNTIME_DIR/talvor, else /tmp/talvor-<uid>.
std::string usualPipeDirectory() {
  // An empty or relative value counts as unset.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/')
    return std::string(runtime) + "/talvor";
  return "/tmp/talvor-" + std::to_string(::geteuid());
}

// There, and not a private directory of the user's: refused as it stands.
bool refusedAsItStands(const std::string& dir) {
  struct stat st {};
  // A path where nothing exists yet is not refused, as pipeDirectory can still create it.
  return ::lstat(dir.c_str(), &st) == 0 && (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
                                            (st.st_mode & (S_IWGRP | S_IWOTH)) != 0);
}

}  // namespace

std::string pipeDirectoryName() {
  if (const char* own = std::getenv(kPipeDirectoryVariable); own != nullptr && *own != '\0')
    return own;
  const std::string usual = usualPipeDirectory();
  if (refusedAsItStands(usual)) {
    if (std::string fallback = homePipeDirectoryName(); !fallback.empty()) return fallback;
  }
  return usual;
}

// Writes *directory only on success.
Os2Error pipeDirectory(std::string* directory) {
  if (const char* own = std::getenv(kPipeDirectoryVariable); own != nullptr && *own != '\0') {
    // Named on purpose: used as it is or refused, never replaced.
    if (const Os2Error rc = ensurePrivateDirectory(own); rc != kNoError) return rc;
    *directory = own;
    return kNoError;
  }
  const std::string usual = usualPipeDirectory();
  const Os2Error rc = ensurePrivateDirectory(usual);
  if (rc == kNoError) {
    *directory = usual;
    return kNoError;
  }
  // Only kAccessDenied leads to the fallback; other errors go back to the caller as they are.
  if (rc != kAccessDenied) return rc;
  std::string fallback;
  if (homePipeDirectory(&fallback) != kNoError) return kAccessDenied;
  // Told only now, when the fallback has proved usable.
  tellOfFallback(usual, fallback);
  *directory = fallback;
  return kNoError;
}

// Neither checks nor creates the directory; that is up to the caller.
Os2Error pipePathsIn(const std::string& directory, std::string_view pipeName, PipePaths* paths) {
  if (!isPipeName(pipeName) || pipeName.size() == kPipeNamePrefix.size()) return kPathNotFound;
  std::string fileName = encodePipeOwnName(pipeName.substr(kPipeNamePrefix.size()));
  // On Linux the limit is 107 bytes. "/tmp/talvor-1000" and the slash take 17, which leaves 90 for
  // the encoded name, where an escaped byte counts as three. From 91 on the digest takes its
  // place.
  if (directory.size() + 1 + fileName.size() > kMaxSocketPath) fileName = digestName(fileName);
  const std::string socketPath = directory + "/" + fileName;
  // Reached when even the digest does not fit, which on Linux means a directory of more than 73
  // bytes.
  if (socketPath.size() > kMaxSocketPath) return kNameTooLong;
  paths->socketPath = socketPath;
  // '.' never occurs in a file name made above, so no pipe's socket can be another's lock.
  paths->lockPath = socketPath + ".lock";
  return kNoError;
}

Os2Error pipePaths(std::string_view pipeName, PipePaths* paths) {
  // Tested here as well as in pipePathsIn, so that a bad name does not create a directory first.
  if (!isPipeName(pipeName) || pipeName.size() == kPipeNamePrefix.size()) return kPathNotFound;
  std::string dir;
  if (const Os2Error rc = pipeDirectory(&dir); rc != kNoError) return rc;
  return pipePathsIn(dir, pipeName, paths);
}

}  // namespace platform
