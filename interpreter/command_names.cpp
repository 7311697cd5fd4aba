#include "interpreter/command_names.h"

#include <string_view>

#include "ehllapi/function_table.h"

namespace interpreter {

std::int16_t lookUpCommandName(char* fnum) {
  for (char* c = fnum; *c != '\0'; ++c) {
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  }
  const ehllapi::FunctionFacts* found = ehllapi::findFunctionNamed(fnum);
  return found != nullptr ? static_cast<std::int16_t>(found->number) : std::int16_t(-1);
}

}  // namespace interpreter
