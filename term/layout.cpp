#include "term/layout.h"

namespace term {

namespace {

// The keyboard is locked until the person does something: Reset, or a new connection.
bool waitsForThePerson(const tn3270::Oia& oia) {
  return oia.lock == tn3270::Lock::OperatorError || oia.lock == tn3270::Lock::NotConnected;
}

}  // namespace

Fit fitScreen(uint16_t terminalRows, uint16_t terminalCols, uint16_t screenRows,
              uint16_t screenCols) {
  Fit fit;
  fit.neededRows = screenRows;
  fit.neededCols = screenCols;
  fit.fits = terminalRows >= screenRows && terminalCols >= screenCols;
  fit.room = terminalRows >= screenRows + 2   ? Room::Both
             : terminalRows == screenRows + 1 ? Room::OiaOnly
                                              : Room::ScreenOnly;
  return fit;
}

std::string tooSmallText(uint16_t terminalRows, uint16_t terminalCols, const Fit& fit,
                         const std::string& quitKey) {
  return "Terminal too small: " + std::to_string(terminalCols) + "x" +
         std::to_string(terminalRows) + ", the host screen needs " +
         std::to_string(fit.neededCols) + "x" + std::to_string(fit.neededRows) +
         ". Make it larger, or press " + quitKey + " to quit.";
}

std::vector<BottomLine> bottomLines(const Fit& fit, uint16_t terminalRows, uint16_t terminalCols,
                                    uint16_t screenRows, const BottomFacts& facts) {
  const BottomFacts& f = facts;
  std::vector<BottomLine> lines;
  auto add = [&](const std::string& text, bool reverse) {
    lines.push_back(BottomLine{0, text, reverse});
  };
  switch (fit.room) {
    case Room::Both:
      add(oiaLine(f.oia, f.hold, f.cursorRow, f.cursorCol, terminalCols, f.scrolled), false);
      for (const std::string& s : statusLines(f.status, terminalCols)) add(s, true);
      break;
    case Room::OiaOnly:
    case Room::ScreenOnly: {
      const bool folded = fit.room == Room::ScreenOnly;
      if (folded && !f.statusWanted && f.status.message.empty() && !waitsForThePerson(f.oia)) break;
      const std::string news = f.statusWanted ? statusText(f.status) : f.status.message;
      std::vector<std::string> texts =
          oiaWithNews(f.oia, f.hold, f.cursorRow, f.cursorCol, terminalCols, news, f.scrolled);
      for (size_t i = 0; i < texts.size(); ++i) add(texts[i], folded || i + 1 < texts.size());
      break;
    }
  }
  // Under the screen where there is room, else as far up as the lines need.
  const size_t count = lines.size();
  const size_t first = count > terminalRows ? 0
                       : fit.room == Room::Both && screenRows + count <= terminalRows
                           ? screenRows
                           : terminalRows - count;
  // More lines than the terminal has rows: the last ones, down to the OIA, are kept.
  if (count > terminalRows) lines.erase(lines.begin(), lines.end() - terminalRows);
  for (size_t i = 0; i < lines.size(); ++i) lines[i].row = static_cast<uint16_t>(first + i);
  return lines;
}

}  // namespace term
