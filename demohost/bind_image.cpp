#include "demohost/bind_image.h"

#include <string_view>

#include "tn3270/bind_image.h"
#include "tn3270/codepage.h"

namespace demohost {

std::vector<uint8_t> bindImage(const TerminalType& terminal) {
  tn3270::BindSizes sizes{24, 80, uint16_t(terminal.alternateRows),
                          uint16_t(terminal.alternateColumns)};
  // As given: default and alternate; with a dynamic size the alternate is what the query said.
  uint8_t code = terminal.dynamic ? tn3270::bind::kSizeModelAlternate : tn3270::bind::kSizeAsGiven;
  std::vector<uint8_t> name;
  for (char c : std::string_view("DEMOHOST"))
    name.push_back(tn3270::defaultCodePage().host(uint8_t(c)));
  return tn3270::encodeBind(sizes, code, name);
}

std::vector<uint8_t> unbindNormal() {
  return {0x01};
}

}  // namespace demohost
