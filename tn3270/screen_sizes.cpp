/*
 * Sets the terminal's default and alternate sizes from the model or a BIND, without resizing the
 * screen buffer.
 */
#include "tn3270/screen_sizes.h"

#include <optional>

#include "tn3270/bind_image.h"

namespace tn3270 {

void takeModelSizes(Terminal& t, const Model& model) {
  t.defaultRows = 24;
  t.defaultCols = 80;
  t.alternateRows = model.alternateRows();
  t.alternateCols = model.alternateCols();
}

bool takeBindSizes(Terminal& t, std::span<const uint8_t> bind, const Model& model) {
  std::optional<BindSizes> sizes = bindSizes(bind, model.alternateRows(), model.alternateCols());
  // Checked before the first assignment, so a failure never leaves old and new sizes mixed.
  if (!sizes) return false;
  t.defaultRows = sizes->defaultRows;
  t.defaultCols = sizes->defaultCols;
  t.alternateRows = sizes->alternateRows;
  t.alternateCols = sizes->alternateCols;
  return true;
}

}  // namespace tn3270
