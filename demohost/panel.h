// A host screen as plain data: fields at rows and columns, with the kind and look of each, in
// local (ISO-8859-1) text. The application builds these; the panel writer turns them into
// 3270 records for the terminal at hand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace demohost {

enum class Intensity : uint8_t { Normal, Bright, Hidden };

// Extended colour and highlighting values (used only where the terminal reports them).
enum class Colour : uint8_t {
  Default = 0x00,
  Blue = 0xF1,
  Red = 0xF2,
  Pink = 0xF3,
  Green = 0xF4,
  Turquoise = 0xF5,
  Yellow = 0xF6,
  White = 0xF7,
};
enum class Highlight : uint8_t { Default = 0x00, Reverse = 0xF2, Underscore = 0xF4 };

// A run of characters inside a field drawn in another colour (SA orders).
struct Accent {
  uint16_t offset = 0;
  uint16_t length = 0;
  Colour colour = Colour::Default;
};

struct PanelField {
  uint16_t row = 0;  // where the attribute byte sits; the data starts one column later
  uint16_t column = 0;
  bool input = false;  // unprotected
  bool numeric = false;
  Intensity intensity = Intensity::Normal;
  Colour colour = Colour::Default;
  Highlight highlight = Highlight::Default;
  std::string text;     // output text, or the value an input field starts with
  uint16_t length = 0;  // data cells; 0 means the length of the text
  char fill = 0;        // nonzero: `length` copies of this character
  std::optional<Accent> accent;
  int id = -1;  // input fields: the application's name for it
};

struct Panel {
  std::vector<PanelField> fields;
  uint16_t cursorRow = 0;
  uint16_t cursorColumn = 0;
};

// A field whose look changes in place (MF) without being written again.
struct FieldMark {
  uint16_t row = 0;
  uint16_t column = 0;
  Colour colour = Colour::Default;
  Highlight highlight = Highlight::Default;
};

// What the host knows about the terminal's screen.
struct Display {
  uint16_t rows = 24;
  uint16_t columns = 80;
  bool alternate = false;     // the size is the alternate one: write with EWA
  bool extended = false;      // SFE, SA and MF may be sent
  bool colour = false;        // extended colour is shown
  bool highlighting = false;  // extended highlighting is shown
  size_t cells() const { return size_t(rows) * columns; }
};

}  // namespace demohost
