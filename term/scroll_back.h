// The screens the host wrote over, kept so that the scroll keys (PgUp, PgDn) show them again,
// as c3270's do: when a host write changes a character the screen showed, the rows of the
// screen as it was (down to its last row with something on it) go to the end of the saved
// rows, at most kMaxRows of them. Scrolling back shows the saved rows above the live screen,
// half a screen a step.
//
//   ScrollBack back;
//   back.shown(image, hostWrote);  // each time the screen is drawn
//   back.back();                   // PgUp: false when nothing more is saved
//   DrawnScreen shown = back.view(image);
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "term/drawn_screen.h"

namespace term {

class ScrollBack {
 public:
  static constexpr size_t kMaxRows = 2000;

  // The live screen as it is drawn now; `hostWrote` when the host has written since the last
  // drawing (else the change is the person's typing, which is never saved).
  void shown(const DrawnScreen& image, bool hostWrote);
  // The person's Clear erases the screen at once: the screen last shown is saved now.
  void clearing();
  // One step back or forward, for a screen of `rows` rows; false when there is no further
  // to go.
  bool back(uint16_t rows);
  bool forward();
  void toLive() { steps_ = 0; }
  // Steps back from the live screen; 0 when it is shown.
  uint32_t steps() const { return steps_; }
  size_t savedRows() const { return saved_.size(); }

  // What to draw: the live screen, or the window `steps` half-screens back over the saved
  // rows and the live screen, without a cursor when the cursor's row is out of sight.
  DrawnScreen view(const DrawnScreen& live) const;

 private:
  size_t offset(uint16_t rows) const;
  void save(const DrawnScreen& image);

  std::deque<std::vector<DrawnCell>> saved_;  // oldest first
  std::optional<DrawnScreen> last_;
  uint32_t steps_ = 0;
};

}  // namespace term
