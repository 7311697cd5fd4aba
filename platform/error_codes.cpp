/*
 * Translates Linux errno values to OS/2 codes by searching one constant table. Several errno
 * values may share a code, so the translation cannot be reversed: EACCES, EPERM, EROFS and EISDIR
 * all become kAccessDenied.
 */
#include "platform/error_codes.h"

#include <cerrno>

namespace platform {

namespace {

struct ErrnoMapping {
  int errnoValue;
  Os2Error code;
};

// The single errno -> OS/2 table of the project.
constexpr ErrnoMapping kErrnoTable[] = {
    {ENOENT, kFileNotFound},
    {ENOTDIR, kPathNotFound},
    {ELOOP, kPathNotFound},
    {EMFILE, kTooManyOpenFiles},
    {ENFILE, kTooManyOpenFiles},
    {EACCES, kAccessDenied},
    {EPERM, kAccessDenied},
    {EROFS, kAccessDenied},
    {EISDIR, kAccessDenied},
    {EBADF, kInvalidHandle},
    {ENOMEM, kNotEnoughMemory},
    {ETXTBSY, kSharingViolation},
    {EBUSY, kSharingViolation},
    {EINVAL, kInvalidParameter},
    {EFAULT, kInvalidParameter},
    {EINTR, kInterrupted},
    {EPIPE, kBrokenPipe},
    {ECONNRESET, kBrokenPipe},
    {ECONNREFUSED, kFileNotFound},
    {ENOTCONN, kPipeNotConnected},
    {EIO, kOpenFailed},
    {ENXIO, kOpenFailed},
    {ENODEV, kOpenFailed},
    {ENOSPC, kDiskFull},
    {EDQUOT, kDiskFull},
    {EFBIG, kDiskFull},
    {ETIMEDOUT, kTimeout},
    {EILSEQ, kInvalidName},
    {ENAMETOOLONG, kNameTooLong},
    {EADDRINUSE, kPipeBusy},
    {EAGAIN, kPipeBusy},
    {EMSGSIZE, kMoreData},
};

}  // namespace

// Call it only after a failure, and before another call can change errno: 0 is not in the table,
// so it too would return kInvalidFunction rather than kNoError. EPIPE, for example, gives 109.
Os2Error os2ErrorFromErrno(int errnoValue) {
  for (const ErrnoMapping& m : kErrnoTable) {
    if (m.errnoValue == errnoValue) return m.code;
  }
  return kInvalidFunction;
}

}  // namespace platform
