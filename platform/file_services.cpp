#include "platform/file_services.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "platform/handle_kinds.h"
#include "platform/named_pipe.h"
#include "platform/os_error.h"
#include "platform/pipe_names.h"
#include "platform/pipe_open.h"

namespace platform {

Os2Error DosOpen(const char* name, Handle* handle, std::uint16_t /*attribute*/,
                 std::uint16_t openFlag, std::uint16_t openMode) {
  if (name == nullptr || handle == nullptr) return kInvalidParameter;
  // Only "open if it exists, fail if it does not": nothing is ever created here.
  if (openFlag != kOpenIfExistsFailIfNot) return kInvalidParameter;
  if (isPipeName(name)) return openPipeByName(name, openMode, handle);

  int access = 0;
  switch (openMode & kAccessMask) {
    case kAccessReadOnly:
      access = O_RDONLY;
      break;
    case kAccessWriteOnly:
      access = O_WRONLY;
      break;
    case kAccessReadWrite:
      access = O_RDWR;
      break;
    default:
      return kInvalidParameter;
  }
  const int fd = retryInterrupted([&] { return ::open(name, access | O_NOCTTY | O_CLOEXEC); });
  if (fd < 0) return os2ErrorFromErrno(errno);

  // A directory is no file to read lines from; OS/2 refused it with access denied.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return kAccessDenied;
  }
  if (fd > std::numeric_limits<Handle>::max()) {
    ::close(fd);
    return kTooManyOpenFiles;
  }
  forgetHandleKind(fd);
  *handle = static_cast<Handle>(fd);
  return kNoError;
}

Os2Error DosQFHandState(Handle handle, std::uint16_t* state) {
  if (state == nullptr) return kInvalidParameter;
  // A socket is always open for both directions; a pipe end knows the access it was opened with.
  if (bool readOnly = false; namedPipeReadOnly(handle, &readOnly)) {
    *state = readOnly ? kAccessReadOnly : kAccessReadWrite;
    return kNoError;
  }
  int flags = ::fcntl(handle, F_GETFL);
  if (flags < 0) return os2ErrorFromErrno(errno);
  switch (flags & O_ACCMODE) {
    case O_WRONLY:
      *state = kAccessWriteOnly;
      break;
    case O_RDWR:
      *state = kAccessReadWrite;
      break;
    default:
      *state = kAccessReadOnly;
      break;
  }
  return kNoError;
}

Os2Error DosQHandType(Handle handle, std::uint16_t* type, std::uint16_t* deviceAttribute) {
  if (type == nullptr) return kInvalidParameter;
  struct stat st {};
  if (::fstat(handle, &st) != 0) return os2ErrorFromErrno(errno);
  if (S_ISCHR(st.st_mode)) {
    *type = kHandleTypeDevice;
  } else if (S_ISSOCK(st.st_mode) && isNamedPipe(handle)) {
    *type = kHandleTypePipe;
  } else {
    *type = kHandleTypeFile;
  }
  if (deviceAttribute != nullptr) *deviceAttribute = 0;
  return kNoError;
}

Os2Error DosRead(Handle handle, void* buffer, std::uint16_t length, std::uint16_t* bytesRead) {
  if (buffer == nullptr || bytesRead == nullptr) return kInvalidParameter;
  *bytesRead = 0;
  auto* bytes = static_cast<char*>(buffer);
  const HandleKind kind = handleKind(handle);
  if (kind == HandleKind::NamedPipe) {
    // One message per read; the rest of a longer one comes with the next reads.
    std::size_t got = 0;
    const Os2Error rc = readNamedPipe(handle, bytes, length, &got);
    *bytesRead = static_cast<std::uint16_t>(got);
    return rc;
  }
  // A terminal in canonical mode delivers one line per read, ending in LF; keep room to
  // turn that LF into CR LF.
  const bool terminal = kind == HandleKind::Terminal;
  std::size_t want = length;
  if (terminal && length >= 2) want = length - 1u;
  ssize_t n = retryInterrupted([&] { return ::read(handle, bytes, want); });
  if (n < 0) return os2ErrorFromErrno(errno);
  if (terminal && length >= 2 && n > 0 && bytes[n - 1] == '\n') {
    bytes[n - 1] = '\r';
    bytes[n] = '\n';
    ++n;
  }
  *bytesRead = static_cast<std::uint16_t>(n);
  return kNoError;
}

Os2Error DosWrite(Handle handle, const void* buffer, std::uint16_t length,
                  std::uint16_t* bytesWritten) {
  if (bytesWritten != nullptr) *bytesWritten = 0;
  if (buffer == nullptr && length > 0) return kInvalidParameter;
  const auto* bytes = static_cast<const char*>(buffer);
  if (const HandleKind kind = handleKind(handle);
      kind == HandleKind::Socket || kind == HandleKind::NamedPipe) {
    // One send is one message; a peer that has gone reports broken pipe, not SIGPIPE.
    const ssize_t n = retryInterrupted([&] { return ::send(handle, bytes, length, MSG_NOSIGNAL); });
    if (n < 0) return os2ErrorFromErrno(errno);
    if (bytesWritten != nullptr) *bytesWritten = static_cast<std::uint16_t>(n);
    return kNoError;
  }
  const OsResult<std::size_t> written = writeFully(handle, bytes, length);
  if (bytesWritten != nullptr) *bytesWritten = static_cast<std::uint16_t>(written.value);
  return written.ok() ? kNoError : os2ErrorFromErrno(written.error.number);
}

Os2Error DosClose(Handle handle) {
  // A pipe end also gives up what this process holds for it (a server end its name).
  if (closeNamedPipe(handle) == kNoError) return kNoError;
  forgetHandleKind(handle);
  // Never made again: after EINTR the descriptor is closed all the same on Linux.
  if (::close(handle) != 0 && errno != EINTR) return os2ErrorFromErrno(errno);
  return kNoError;
}

}  // namespace platform
