// The resources -xrm sets, written as s3270 takes them: "s3270.NAME: VALUE" or "*NAME: VALUE".
// Parsing does no I/O; a line that cannot be read gives s3270's warning for standard error.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace s3270 {

struct Resource {
  std::string name;   // as written, without "s3270." or "*"
  std::string value;  // blanks before it dropped, those after it kept, as in s3270
};

// On failure nothing, and the warning line in *warning.
std::optional<Resource> parseResource(std::string_view text, std::string* warning);

// A Boolean resource value: true, false, on, off (in any case), 1 or 0; nothing otherwise.
std::optional<bool> resourceBoolean(std::string_view value);

}  // namespace s3270
