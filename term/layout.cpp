#include "term/layout.h"

namespace term {

Fit fitScreen(uint16_t terminalRows, uint16_t terminalCols, uint16_t screenRows,
              uint16_t screenCols) {
  Fit fit;
  fit.neededRows = static_cast<uint16_t>(screenRows + kExtraRows);
  fit.neededCols = screenCols;
  fit.fits = terminalRows >= fit.neededRows && terminalCols >= fit.neededCols;
  return fit;
}

std::string tooSmallText(uint16_t terminalRows, uint16_t terminalCols, const Fit& fit,
                         const std::string& quitKey) {
  return "Terminal too small: " + std::to_string(terminalCols) + "x" +
         std::to_string(terminalRows) + ", the host screen needs " +
         std::to_string(fit.neededCols) + "x" + std::to_string(fit.neededRows) +
         ". Make it larger, or press " + quitKey + " to quit.";
}

}  // namespace term
