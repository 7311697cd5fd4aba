#include "term/term_settings.h"

namespace term {

ColourMap sameColours() {
  ColourMap map{};
  for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<Colour>(i);
  return map;
}

}  // namespace term
