#include "demohost/panel_writer.h"

#include <algorithm>
#include <set>

#include "demohost/dbcs_text.h"
#include "demohost/ds_codes.h"
#include "demohost/screen_builder.h"

namespace demohost {
namespace {

// WCCs in their graphic form, as hosts send them: a whole screen resets the MDTs; an update
// keeps them, so that fields the operator typed come back with the next AID.
constexpr uint8_t kWccScreen = 0x80 | ds::kWccReset | ds::kWccRestore | ds::kWccResetMdt;
constexpr uint8_t kWccUpdate = 0x80 | ds::kWccReset | ds::kWccRestore;
// Protected together with numeric is the 3270 form of autoskip: the cursor jumps over the field to
// the next unprotected one.
constexpr uint8_t kAutoskip = ds::kAttrProtected | ds::kAttrNumeric;

tn3270::AddressMode addressMode(const Display& display) {
  // 12-bit addresses reach 4096 cells. A 24 by 80 screen has 1920 and stays coded, while 62 by 160
  // has 9920 and needs 14 bits.
  return display.cells() > 4096 ? tn3270::AddressMode::Binary14 : tn3270::AddressMode::Coded12;
}

uint8_t basicAttribute(const PanelField& f) {
  uint8_t a = f.input ? 0 : ds::kAttrProtected;
  if (f.numeric) a |= ds::kAttrNumeric;
  if (f.intensity == Intensity::Bright) a |= ds::kAttrIntensified;
  if (f.intensity == Intensity::Hidden) a |= ds::kAttrNonDisplay;
  return a;
}

// Attributes the display does not show, or that are left at their default, give no pair. An empty
// result tells the callers that a plain field start, or no order at all, will do.
std::vector<ExtendedAttribute> lookPairs(Colour colour, Highlight highlight,
                                         const Display& display) {
  std::vector<ExtendedAttribute> pairs;
  if (display.colour && colour != Colour::Default)
    pairs.emplace_back(ds::kXaForeground, uint8_t(colour));
  if (display.highlighting && highlight != Highlight::Default)
    pairs.emplace_back(ds::kXaHighlight, uint8_t(highlight));
  return pairs;
}

std::vector<uint8_t> toHost(std::string_view text, const tn3270::CodePage& codePage) {
  if (codePage.doubleByte) return mixedToHost(text, codePage);
  std::vector<uint8_t> out;
  out.reserve(text.size());
  for (char c : text) out.push_back(codePage.host(uint8_t(c)));
  return out;
}

size_t attributeAddress(const PanelField& f, const Display& display) {
  return size_t(f.row) * display.columns + f.column;
}

bool fits(const PanelField& f, const Display& display) {
  return f.row < display.rows && f.column < display.columns;
}

// Data cells of the field, cut where it would run past the end of the screen.
uint16_t dataLength(const PanelField& f, const Display& display) {
  size_t length = f.length ? f.length : f.text.size();
  // The field must pass fits first, or this subtraction would wrap. On a 24 by 80 screen a field
  // at row 23, column 70 has address 1910, leaving 1920 - 1910 - 1 = 9 data cells.
  size_t room = display.cells() - attributeAddress(f, display) - 1;
  return uint16_t(std::min(length, room));
}

void writeText(ScreenBuilder& b, const PanelField& f, uint16_t length, bool pad,
               const Display& display, const tn3270::CodePage& codePage) {
  std::string text = f.text.substr(0, length);
  if (pad) text.resize(length, ' ');
  std::vector<uint8_t> data = toHost(text, codePage);
  std::span<const uint8_t> all(data);
  auto put = [&](std::span<const uint8_t> part) {
    if (codePage.doubleByte) {
      b.mixedText(part);
    } else {
      b.text(part);
    }
  };
  if (f.accent && display.colour && f.accent->offset < all.size()) {
    size_t end = std::min(all.size(), size_t(f.accent->offset) + f.accent->length);
    put(all.first(f.accent->offset));
    b.setAttribute(ds::kXaForeground, uint8_t(f.accent->colour));
    put(all.subspan(f.accent->offset, end - f.accent->offset));
    b.setAttribute(ds::kXaAll, 0x00);
    put(all.subspan(end));
  } else {
    put(all);
  }
}

void writeField(ScreenBuilder& b, const PanelField& f, bool pad, const Display& display,
                const tn3270::CodePage& codePage) {
  size_t address = attributeAddress(f, display);
  b.setBufferAddress(uint16_t(address));
  auto pairs = display.extended ? lookPairs(f.colour, f.highlight, display)
                                : std::vector<ExtendedAttribute>{};
  // On a double-byte page the operator may type double-byte characters into any input field.
  if (display.extended && f.input && codePage.doubleByte)
    pairs.emplace_back(ds::kXaInputControl, uint8_t(0x01));
  if (pairs.empty()) {
    b.startField(basicAttribute(f));
  } else {
    b.startFieldExtended(basicAttribute(f), pairs);
  }
  uint16_t length = dataLength(f, display);
  if (f.fill != 0) {
    if (length > 0)
      b.repeatToAddress(uint16_t((address + 1 + length) % display.cells()),
                        codePage.host(uint8_t(f.fill)));
  } else {
    writeText(b, f, length, pad, display, codePage);
  }
}

void placeCursor(ScreenBuilder& b, uint16_t row, uint16_t column, const Display& display) {
  if (row >= display.rows || column >= display.columns) return;
  // Insert cursor acts at the current buffer address, so the address is set first. A position off
  // the screen sends no cursor order.
  b.setBufferAddress(uint16_t(size_t(row) * display.columns + column));
  b.insertCursor();
}

}  // namespace

std::vector<uint8_t> writePanel(const Panel& panel, const Display& display,
                                const tn3270::CodePage& codePage) {
  ScreenBuilder b(display.alternate ? ds::kEraseWriteAlternate : ds::kEraseWrite, kWccScreen,
                  addressMode(display));
  // All attribute positions are gathered before writing, so an input field can tell whether one
  // listed later already closes it.
  std::set<size_t> attributes;
  for (const PanelField& f : panel.fields)
    if (fits(f, display)) attributes.insert(attributeAddress(f, display));
  for (const PanelField& f : panel.fields) {
    if (!fits(f, display)) continue;
    writeField(b, f, false, display, codePage);
    if (!f.input) continue;
    // An input field ends where the next field begins; where none does, an autoskip field
    // closes it so that typing cannot run on into the text after it.
    size_t stop = (attributeAddress(f, display) + 1 + dataLength(f, display)) % display.cells();
    // The insert tests and records in one step. An input field at address 410 with 8 cells stops
    // at 419; the closing field is written there unless an attribute already has that place.
    if (attributes.insert(stop).second) {
      b.setBufferAddress(uint16_t(stop));
      b.startField(kAutoskip);
    }
  }
  placeCursor(b, panel.cursorRow, panel.cursorColumn, display);
  return b.bytes();
}

std::vector<uint8_t> writeUpdate(const PanelUpdate& update, const Display& display,
                                 const tn3270::CodePage& codePage) {
  ScreenBuilder b(ds::kWrite, kWccUpdate, addressMode(display));
  // Padding is on here because nothing erases the old contents first, unlike a full panel.
  for (const PanelField& f : update.fields)
    if (fits(f, display)) writeField(b, f, true, display, codePage);
  if (display.extended) {
    for (const FieldMark& m : update.marks) {
      auto pairs = lookPairs(m.colour, m.highlight, display);
      // A mark with nothing to show on this display is dropped, so it cannot set a field back to
      // its default look.
      if (pairs.empty() || m.row >= display.rows || m.column >= display.columns) continue;
      b.setBufferAddress(uint16_t(size_t(m.row) * display.columns + m.column));
      b.modifyField(pairs);
    }
  }
  // eraseTo is exclusive and may equal the cell count, which wraps to 0: 1840 to 1920 clears the
  // input on the last row of a 24 by 80 screen. An empty range must send nothing, since equal
  // addresses would erase all unprotected cells.
  if (update.eraseTo > update.eraseFrom && update.eraseTo <= display.cells()) {
    b.setBufferAddress(update.eraseFrom);
    b.eraseUnprotectedToAddress(uint16_t(update.eraseTo % display.cells()));
  }
  placeCursor(b, update.cursorRow, update.cursorColumn, display);
  return b.bytes();
}

std::vector<uint8_t> writeRestore() {
  // With no orders after it, the WCC alone takes effect: the screen contents and the MDTs stay as
  // they are.
  return {ds::kWrite, kWccUpdate};
}

}  // namespace demohost
