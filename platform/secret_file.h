// Reading a secret, such as the passphrase of a private key, from a file that only its owner
// can read: a regular file of the user's own with no group or other permission bits. Anything
// else is refused, so that a passphrase never has to appear on a command line or in a file
// others can read.
//
//   std::string pass, error;
//   if (!platform::readSecretFile("~/.config/talvor/key.pass", &pass, &error)) report(error);
#pragma once

#include <string>

namespace platform {

// The file's first line, without its line end; false and the reason when the file is not
// private or cannot be read. The secret is at most 1024 bytes.
bool readSecretFile(const std::string& path, std::string* secret, std::string* error);

// Overwrites a secret held in memory before it is let go.
void wipeSecret(std::string& secret);

}  // namespace platform
