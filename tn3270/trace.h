// The data-stream trace file: one line per event, "<" from the host, ">" to the host, "."
// for the session's own notes. Written only when a trace file was asked for. The records are
// decoded by trace_decode.h, which never shows characters of a non-display field.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace tn3270 {

class Trace {
 public:
  // Opens the file for appending; nullptr and a reason when it cannot.
  static std::unique_ptr<Trace> open(const std::string& path, std::string* error);
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  void fromHost(std::string_view text) { line('<', text); }
  void toHost(std::string_view text) { line('>', text); }
  void note(std::string_view text) { line('.', text); }

 private:
  explicit Trace(std::FILE* file) : file_(file) {}
  void line(char direction, std::string_view text);

  std::FILE* file_;
};

}  // namespace tn3270
