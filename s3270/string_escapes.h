// The text of a String action, cut into what it types and the keys its backslash escapes
// press: \n Enter, \t Tab, \T BackTab, \r Newline, \b Left, \f Clear, \pfNN PF key,
// \paN PA key, \\ a backslash, \xHH a character by its hexadecimal code, \NNN by its octal
// code. Any other escape types the backslash and the character. No I/O.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tn3270/keys.h"

namespace s3270 {

struct StringStep {
  bool isKey = false;
  tn3270::Key key = tn3270::Key::Enter;  // when isKey
  std::string text;                      // otherwise
};

struct StringSteps {
  std::vector<StringStep> steps;
  std::string error;  // s3270's message for a malformed escape; the steps before it stand
};

StringSteps parseStringText(std::string_view text);

}  // namespace s3270
