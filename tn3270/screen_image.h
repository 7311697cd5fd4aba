// The presentation space as text, with the state a reader of it needs: one byte per position
// in the session's local code page, as the application's copies show it by default (nulls,
// field attributes and control characters as blanks). The session keeps it up to date as the
// host's writes and the application's typing change the screen, so that copies and searches
// read it without copying the rest of the state. A fixed-size plain value without pointers:
// it may be placed as it is in memory that other processes read.
//
//   tn3270::ScreenImage image;
//   tn3270::renderText(screen, tn3270::textTable(page), image);
//   std::string_view text(image.text, image.header.positions());
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "tn3270/codepage.h"
#include "tn3270/oia.h"
#include "tn3270/screen.h"

namespace tn3270 {

struct ImageHeader {
  uint64_t screenUpdates = 0;  // as in Snapshot
  uint64_t oiaUpdates = 0;
  uint16_t rows = 24;
  uint16_t cols = 80;
  uint16_t cursor = 0;
  ConnectionState connection = ConnectionState::Disconnected;
  Lock lock = Lock::NotConnected;
  bool insertMode = false;  // as in the OIA

  uint16_t positions() const { return static_cast<uint16_t>(rows * cols); }
};

struct ScreenImage {
  static constexpr uint16_t kMaxPositions = 27 * 132;  // the largest model's alternate size

  ImageHeader header;
  char text[kMaxPositions] = {};
};

static_assert(std::is_trivially_copyable_v<ScreenImage> && std::is_standard_layout_v<ScreenImage>);

// The byte each EBCDIC character shows as in the image's text.
using TextTable = std::array<char, 256>;
TextTable textTable(const CodePage& page);

// Writes the screen's characters into image.text and its size and cursor into the header.
void renderText(const Screen& screen, const TextTable& table, ScreenImage& image);

}  // namespace tn3270
