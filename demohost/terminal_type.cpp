/*
 * Upper-cases the name and takes it apart from the left: prefix, one model digit looked up in
 * kModels, then nothing or "-E". Anything else rejects the name. IBM-3279-4-E gives 43 by 80 with
 * extended on.
 */
#include "demohost/terminal_type.h"

#include <algorithm>

#include "demohost/upper_case.h"

namespace demohost {
namespace {

struct ModelSize {
  char model;
  uint16_t rows;
  uint16_t columns;
};

constexpr ModelSize kModels[] = {{'2', 24, 80}, {'3', 32, 80}, {'4', 43, 80}, {'5', 27, 132}};

}  // namespace

std::optional<TerminalType> parseTerminalType(std::string_view name) {
  std::string upper = upperCase(name);
  TerminalType type;
  type.name = upper;
  // Returns before the table lookup, so the size fields keep their 24 by 80 defaults.
  if (upper == "IBM-DYNAMIC") {
    type.extended = type.dynamic = true;
    return type;
  }
  std::string_view rest = upper;
  if (!rest.starts_with("IBM-3278-") && !rest.starts_with("IBM-3279-")) return std::nullopt;
  rest.remove_prefix(9);
  // Both prefixes are 9 characters long; this check protects rest[0] below.
  if (rest.empty()) return std::nullopt;
  auto model = std::find_if(std::begin(kModels), std::end(kModels),
                            [&](const ModelSize& m) { return m.model == rest[0]; });
  if (model == std::end(kModels)) return std::nullopt;
  rest.remove_prefix(1);
  if (rest == "-E") {
    type.extended = true;
  } else if (!rest.empty()) {
    return std::nullopt;
  }
  type.alternateRows = model->rows;
  type.alternateColumns = model->columns;
  return type;
}

}  // namespace demohost
