// The lines an s3270 screen read gives, each in brackets and run together ("[HEL][LO]"), or
// "none" when the read refused, so that a case compares them as one text.
#pragma once

#include <optional>
#include <string>
#include <vector>

inline std::string joined(const std::optional<std::vector<std::string>>& lines) {
  if (!lines) return "none";
  std::string out;
  for (const std::string& l : *lines) out += "[" + l + "]";
  return out;
}
