// Presentation-space positions: 1-based and row-major, as EHLLAPI counts them. Position 1 is
// row 1 column 1; the engine's buffer address of a position is one less.
//
//   ScreenGeometry g{24, 80};
//   g.position(2, 1) == 81;  g.rowOf(81) == 2;  g.columnOf(81) == 1;
#pragma once

#include <cstdint>

namespace ehllapi {

struct ScreenGeometry {
  std::uint16_t rows = 24;
  std::uint16_t columns = 80;

  constexpr std::uint16_t size() const { return std::uint16_t(rows * columns); }
  constexpr bool validPosition(unsigned position) const {
    return position >= 1 && position <= size();
  }
  constexpr bool validRow(unsigned row) const { return row >= 1 && row <= rows; }
  constexpr bool validColumn(unsigned column) const { return column >= 1 && column <= columns; }

  // Callers check validRow and validColumn first.
  constexpr std::uint16_t position(unsigned row, unsigned column) const {
    return std::uint16_t((row - 1) * columns + column);
  }
  // Callers check validPosition first.
  constexpr std::uint16_t rowOf(unsigned position) const {
    return std::uint16_t((position - 1) / columns + 1);
  }
  constexpr std::uint16_t columnOf(unsigned position) const {
    return std::uint16_t((position - 1) % columns + 1);
  }
};

// Buffer address (0-based) of a valid position, and back.
constexpr std::uint16_t addressOf(unsigned position) {
  return std::uint16_t(position - 1);
}
constexpr std::uint16_t positionAt(unsigned address) {
  return std::uint16_t(address + 1);
}

}  // namespace ehllapi
