// Opening a file that a program writes on its user's behalf: a trace, a log, a saved screen.
// Such a file may be named in a folder others can write to, such as /tmp, so it is never
// reached through a symbolic link, it must be a regular file of the user's own, and it is left
// readable and writable by the user alone: a new file is made with mode 0600 whatever the
// umask, and an existing one of the user's is given that mode. Anything else is refused with
// the reason, and left as it was.
//
//   std::string why;
//   int fd = platform::openUserFile("session.trc", platform::UserFileWrite::Append, &why);
//   if (fd < 0) report("cannot open trace file session.trc: " + why);
#pragma once

#include <cstdio>
#include <string>

namespace platform {

enum class UserFileWrite {
  Append,  // writes go on at the end of what the file holds
  Empty,   // the file is emptied first
};

// The descriptor, opened for writing and closed on exec; -1 and the reason when the file is
// refused or cannot be opened.
int openUserFile(const std::string& path, UserFileWrite how, std::string* why);

// The same as a stream; nullptr and the reason when it cannot be had.
std::FILE* openUserStream(const std::string& path, UserFileWrite how, std::string* why);

// Makes the folder, and each missing folder above it, for such files: the ones made are the
// user's alone (0700). False and the reason when one cannot be made or is not a folder.
bool makeUserFolders(const std::string& path, std::string* why);

}  // namespace platform
