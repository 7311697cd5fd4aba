#include "demohost/replay_departure.h"

#include "demohost/screen_builder.h"
#include "tn3270/codepage.h"
#include "tn3270/datastream_codes.h"

namespace demohost {

namespace ds = tn3270::ds;

namespace {

// The text's rows at the screen's width: each paragraph starts a row of its own.
std::vector<std::string> rowsOf(const std::vector<std::string>& paragraphs, uint16_t cols) {
  std::vector<std::string> rows;
  // One column for the field attribute that starts each row.
  size_t width = cols > 1 ? cols - 1 : 1;
  for (const std::string& p : paragraphs) {
    if (p.empty()) {
      rows.emplace_back();
      continue;
    }
    for (size_t at = 0; at < p.size(); at += width) rows.push_back(p.substr(at, width));
  }
  return rows;
}

}  // namespace

std::vector<uint8_t> departureScreen(const Departure& d, uint16_t rows, uint16_t cols) {
  std::vector<std::string> text =
      rowsOf({"talvor-host: the terminal departed from the recording", "",
              "Recording: " + d.recording, "At line " + std::to_string(d.line) + ": " + d.why, "",
              "Expected: " + d.expected, "", "Came: " + d.came, "", "The session ends."},
             cols);
  tn3270::AddressMode mode =
      size_t(rows) * cols > 4095 ? tn3270::AddressMode::Binary14 : tn3270::AddressMode::Coded12;
  ScreenBuilder b(ds::kEraseWrite, ds::kWccReset | ds::kWccRestore | ds::kWccResetMdt, mode);
  const tn3270::CodePage& cp = tn3270::defaultCodePage();
  for (size_t row = 0; row < text.size() && row < rows; ++row) {
    b.setBufferAddress(uint16_t(row * cols));
    b.startField(row == 0 ? ds::kAttrProtected | ds::kAttrIntensified : ds::kAttrProtected);
    std::vector<uint8_t> ebcdic;
    for (char c : text[row]) ebcdic.push_back(cp.host(static_cast<uint8_t>(c)));
    b.text(ebcdic);
  }
  return b.bytes();
}

std::string departureLogLine(const Departure& d) {
  return "departed from " + d.recording + " at line " + std::to_string(d.line) + ": " + d.why +
         "; expected " + d.expected + "; came " + d.came;
}

}  // namespace demohost
