// What a log says of the processes around a program: another process's name, and whether the
// program's standard error is the systemd journal; and where this program's executable lies.
//
//   log("started by " + platform::processName(::getppid()) + ...);
//   if (platform::standardErrorIsJournal()) ... "<6>text\n" on standard error
#pragma once

#include <sys/types.h>
#include <string>

namespace platform {

// The process's command name as the kernel keeps it ("talvor", "systemd"); "" when the
// process is not there (or not to be seen).
std::string processName(pid_t pid);

// The folder that holds this process's executable, without a trailing slash; "" when it
// cannot be read.
std::string executableFolder();

// The parent of this process, and this process.
pid_t parentProcess();
pid_t thisProcess();

// True when standard error is the stream systemd connected to the journal: $JOURNAL_STREAM
// names its device and inode ("DEVICE:INODE"), and the descriptor is that file.
bool standardErrorIsJournal();

// "DEVICE:INODE" of $JOURNAL_STREAM compared with a file's device and inode, for the above.
bool journalStreamNames(const char* journalStream, dev_t device, ino_t inode);

}  // namespace platform
