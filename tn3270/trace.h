// The data-stream trace file: one line per event, each stamped with the local time of day to
// the millisecond, then "<" from the host, ">" to the host, "." for the session's own notes:
//
//   14:02:07.318 < EraseWrite WCC(reset,restore) SBA(1,1) 'READY'
//
// Written only when a trace file was asked for; created with mode 0600 and, with a size
// limit, rotated to one ".old" file. The records are decoded by trace_decode.h, which never
// shows characters of a non-display field.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/log_file.h"

namespace tn3270 {

class Trace {
 public:
  // Opens the file for appending; nullptr and a reason when it cannot. maxBytes 0: no limit.
  static std::unique_ptr<Trace> open(const std::string& path, std::uint64_t maxBytes,
                                     std::string* error);

  void fromHost(std::string_view text) { line('<', text); }
  void toHost(std::string_view text) { line('>', text); }
  void note(std::string_view text) { line('.', text); }

 private:
  explicit Trace(std::unique_ptr<platform::LogFile> file) : file_(std::move(file)) {}
  void line(char direction, std::string_view text);

  std::unique_ptr<platform::LogFile> file_;
};

}  // namespace tn3270
