/*
 * Turns each trace event into one newline-ended string and hands it to the log file in a single
 * append.
 */
#include "tn3270/trace.h"

namespace tn3270 {

std::unique_ptr<Trace> Trace::open(const std::string& path, std::uint64_t maxBytes,
                                   std::string* error) {
  std::string why;
  std::unique_ptr<platform::LogFile> file = platform::LogFile::open(path, maxBytes, &why);
  // error is written only on failure, and must not be null then.
  if (!file) {
    *error = "cannot open trace file " + path + ": " + why;
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not reach it.
  return std::unique_ptr<Trace>(new Trace(std::move(file)));
}

void Trace::line(char direction, std::string_view text) {
  std::string record = platform::timeOfDayStamp();
  record.reserve(record.size() + 3 + text.size());
  record += ' ';
  record += direction;
  record += ' ';
  record += text;
  record += '\n';
  file_->append(record);
}

}  // namespace tn3270
