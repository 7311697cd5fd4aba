/*
 * Finds a function number by comparing the upper-cased command text with the start of each name in
 * the function table.
 */
#include "interpreter/command_names.h"

#include <string_view>

#include "ehllapi/function_table.h"

namespace interpreter {

std::int16_t lookUpCommandName(char* fnum) {
  for (char* c = fnum; *c != '\0'; ++c) {
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  }
  const std::string_view text(fnum);
  std::int16_t found = -1;
  std::size_t foundLength = 0;
  for (const ehllapi::FunctionFacts& entry : ehllapi::kFunctions) {
    // The strict length test makes the longest match win whatever the table order.
    if (text.starts_with(entry.name) && entry.name.size() > foundLength) {
      found = static_cast<std::int16_t>(entry.number);
      foundLength = entry.name.size();
    }
  }
  return found;
}

}  // namespace interpreter
