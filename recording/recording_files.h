// Where the recordings of a session's or a relay's connections go: the first to the file
// named, the n-th to that file with "-n" before its extension (logon.rec, logon-2.rec, ...).
#pragma once

#include <cstddef>
#include <string>

namespace recording {

// n from 1.
std::string recordingFileFor(const std::string& file, size_t n);

}  // namespace recording
