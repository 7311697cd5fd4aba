#include "demohost/bind_image.h"

#include "tn3270/codepage.h"

namespace demohost {

std::vector<uint8_t> bindImage(const TerminalType& terminal) {
  std::vector<uint8_t> bind{
      0x31, 0x01, 0x03, 0x03, 0xB1, 0x90, 0x30, 0x80, 0x00, 0x00, 0x87,
      0xF8,                                  // RU sizes: 1024 in, 3840 out
      0x00, 0x00, 0x02,                      // LU type 2
      0x80, 0x00, 0x00, 0x00, 0x00, 24, 80,  // default rows, columns
      uint8_t(terminal.alternateRows), uint8_t(terminal.alternateColumns),
      // 7F: default and alternate as given; 03: the alternate is whatever the query said.
      uint8_t(terminal.dynamic ? 0x03 : 0x7F), 0x00, 0x00};
  const char name[] = "DEMOHOST";
  bind.push_back(uint8_t(sizeof name - 1));
  for (size_t i = 0; i + 1 < sizeof name; ++i)
    bind.push_back(tn3270::defaultCodePage().host(uint8_t(name[i])));
  return bind;
}

std::vector<uint8_t> unbindNormal() {
  return {0x01};
}

}  // namespace demohost
