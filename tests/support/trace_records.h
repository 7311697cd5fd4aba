// What a data-stream trace shows of a file transfer's records: the largest data of one kind,
// as its lines write them ("FileTransfer GetReply(record 3, 4069 bytes)", "FileTransfer
// DataInsert(4075 bytes)").
#pragma once

#include <algorithm>
#include <cstddef>
#include <regex>
#include <string>

namespace testsupport {

// kind: GetReply or DataInsert. 0 when the trace shows none.
inline std::size_t largestTracedRecord(const std::string& trace, const std::string& kind) {
  const std::regex record("FileTransfer " + kind + R"(\((?:record [0-9]+, )?([0-9]+) bytes\))");
  std::size_t largest = 0;
  for (std::sregex_iterator m(trace.begin(), trace.end(), record), end; m != end; ++m) {
    largest = std::max(largest, std::size_t(std::stoul((*m)[1].str())));
  }
  return largest;
}

}  // namespace testsupport
