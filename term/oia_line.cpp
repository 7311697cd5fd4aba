#include "term/oia_line.h"

#include <cstdio>

#include "term/text_wrap.h"

namespace term {

namespace {

using tn3270::ConnectionState;

// Columns 0 and 1: "4" for a connection to the controller, then "A" once the 3270 session
// owns the screen ("S" for the SSCP-LU session, "N" for plain Telnet text).
const char* readyText(ConnectionState state) {
  switch (state) {
    case ConnectionState::Disconnected:
      return "  ";
    case ConnectionState::Negotiating:
    case ConnectionState::Tn3270eUnbound:
      return "4 ";
    case ConnectionState::Nvt:
      return "4N";
    case ConnectionState::Tn3270eSscpLu:
      return "4S";
    case ConnectionState::Tn3270:
    case ConnectionState::Tn3270eLuLu:
      return "4A";
  }
  // Reached just for a value outside the enumerators; it is shown like a disconnected session.
  return "  ";
}

// An unbound session already reads TN3270E here, although readyText() gives it no session letter
// yet.
const char* protocolText(ConnectionState state) {
  switch (state) {
    case ConnectionState::Disconnected:
      return "";
    case ConnectionState::Negotiating:
      return "connecting";
    case ConnectionState::Nvt:
      return "NVT";
    case ConnectionState::Tn3270:
      return "TN3270";
    case ConnectionState::Tn3270eUnbound:
    case ConnectionState::Tn3270eSscpLu:
    case ConnectionState::Tn3270eLuLu:
      return "TN3270E";
  }
  return "";
}

void put(std::string& line, uint16_t column, const std::string& text) {
  if (column >= line.size()) return;
  line.replace(column, std::min(text.size(), line.size() - column), text, 0,
               std::min(text.size(), line.size() - column));
}

constexpr uint16_t kPositionWidth = 7;  // "007/016"

// The line without its protocol and LU, nor the cursor position.
std::string oiaFrame(const tn3270::Oia& oia, Hold hold, uint16_t width, uint32_t scrolled) {
  std::string line(width, ' ');
  put(line, 0, readyText(oia.connection));
  put(line, kOiaLockColumn, lockText(oia, hold, scrolled));
  if (oia.insertMode) put(line, kOiaInsertColumn, "Ins");
  return line;
}

// The cursor position at the right end.
void putPosition(std::string& line, uint16_t cursorRow, uint16_t cursorCol) {
  char position[16];
  std::snprintf(position, sizeof position, "%03u/%03u", unsigned(cursorRow + 1) % 1000,
                unsigned(cursorCol + 1) % 1000);
  if (line.size() >= kPositionWidth)
    put(line, static_cast<uint16_t>(line.size() - kPositionWidth), position);
}

}  // namespace

std::string lockText(const tn3270::Oia& oia, Hold hold, uint32_t scrolled) {
  if (scrolled > 0) return "X Scrolled " + std::to_string(scrolled);
  switch (oia.lock) {
    case tn3270::Lock::None:
      switch (hold) {
        case Hold::None:
          return "";
        case Hold::Reserved:
          return "X Reserved";
        case Hold::Taken:
          return "X Taken";
      }
      return "";
    case tn3270::Lock::TerminalWait:
      return "X clock";
    case tn3270::Lock::SystemWait:
      return "X SYSTEM";
    case tn3270::Lock::NotConnected:
      return "X Not connected";
    case tn3270::Lock::OperatorError:
      switch (oia.error) {
        case tn3270::OperatorError::ProtectedPosition:
          return "X PROT";
        case tn3270::OperatorError::NumericOnly:
          return "X NUM";
        case tn3270::OperatorError::Overflow:
          return "X OVERFLOW";
        case tn3270::OperatorError::MinusFunction:
        case tn3270::OperatorError::None:
          return "X -f";
      }
  }
  return "X";
}

std::string oiaLine(const tn3270::Oia& oia, Hold hold, uint16_t cursorRow, uint16_t cursorCol,
                    uint16_t width, uint32_t scrolled) {
  std::string line = oiaFrame(oia, hold, width, scrolled);
  std::string connection = protocolText(oia.connection);
  if (!connection.empty() && oia.tls) connection += " TLS";
  if (!connection.empty() && oia.tlsAbandoned) connection += " NOT SECURE";
  if (!connection.empty() && !oia.luName.empty()) connection += "  LU " + oia.luName;
  put(line, kOiaConnectionColumn, connection);
  putPosition(line, cursorRow, cursorCol);
  return line;
}

std::vector<std::string> oiaWithNews(const tn3270::Oia& oia, Hold hold, uint16_t cursorRow,
                                     uint16_t cursorCol, uint16_t width, const std::string& news,
                                     uint32_t scrolled) {
  const std::string oiaRow = oiaLine(oia, hold, cursorRow, cursorCol, width, scrolled);
  if (news.empty()) return {oiaRow};
  // From column 36 to a blank before the position.
  const size_t room = width > kOiaConnectionColumn + kPositionWidth + 1
                          ? width - kOiaConnectionColumn - kPositionWidth - 1
                          : 0;
  if (columns(news) <= room) {
    // The frame is ASCII: the news goes in by bytes, and the position after it.
    std::string line = oiaFrame(oia, hold, width, scrolled);
    std::string tail = line.substr(kOiaConnectionColumn + room);
    putPosition(tail, cursorRow, cursorCol);
    return {line.substr(0, kOiaConnectionColumn) + fitColumns(news, room) + tail};
  }
  std::vector<std::string> lines;
  if (width < 2) return {oiaRow};
  for (const std::string& part : wrapWords(news, width - 2)) {
    lines.push_back(fitColumns(" " + part, width));
  }
  lines.push_back(oiaRow);
  return lines;
}

}  // namespace term
