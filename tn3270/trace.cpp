#include "tn3270/trace.h"

#include <cerrno>
#include <cstring>

namespace tn3270 {

std::unique_ptr<Trace> Trace::open(const std::string& path, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (f == nullptr) {
    *error = "cannot open trace file " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<Trace>(new Trace(f));
}

Trace::~Trace() {
  std::fclose(file_);
}

void Trace::line(char direction, std::string_view text) {
  std::fputc(direction, file_);
  std::fputc(' ', file_);
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

}  // namespace tn3270
