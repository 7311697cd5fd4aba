#include "s3270/xrm_resources.h"

#include <strings.h>

namespace s3270 {

std::optional<Resource> parseResource(std::string_view text, std::string* warning) {
  constexpr std::string_view kProgram = "s3270.";
  size_t nameAt = 0;
  if (text.substr(0, kProgram.size()) == kProgram) {
    nameAt = kProgram.size();
  } else if (text.substr(0, 1) == "*") {
    nameAt = 1;
  } else {
    *warning = "Warning: -xrm: Invalid resource syntax '" +
               std::string(text.substr(0, kProgram.size())) +
               "', name must begin with 's3270.', '*'";
    return std::nullopt;
  }
  size_t colon = text.find(':', nameAt);
  if (colon == std::string_view::npos) {
    *warning = "Warning: -xrm: Invalid resource syntax, missing ':'";
    return std::nullopt;
  }
  std::string_view name = text.substr(nameAt, colon - nameAt);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  std::string_view value = text.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  return Resource{std::string(name), std::string(value)};
}

std::optional<bool> resourceBoolean(std::string_view value) {
  const std::string v(value);
  for (const char* yes : {"true", "on", "1"})
    if (strcasecmp(v.c_str(), yes) == 0) return true;
  for (const char* no : {"false", "off", "0"})
    if (strcasecmp(v.c_str(), no) == 0) return false;
  return std::nullopt;
}

}  // namespace s3270
