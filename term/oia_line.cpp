#include "term/oia_line.h"

#include <cstdio>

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
  return "  ";
}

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

}  // namespace

std::string lockText(const tn3270::Oia& oia, Hold hold) {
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
                    uint16_t width) {
  std::string line(width, ' ');
  put(line, 0, readyText(oia.connection));
  put(line, kOiaLockColumn, lockText(oia, hold));
  if (oia.insertMode) put(line, kOiaInsertColumn, "Ins");
  std::string connection = protocolText(oia.connection);
  if (!connection.empty() && oia.tls) connection += " TLS";
  if (!connection.empty() && oia.tlsAbandoned) connection += " NOT SECURE";
  if (!connection.empty() && !oia.luName.empty()) connection += "  LU " + oia.luName;
  put(line, kOiaConnectionColumn, connection);
  char position[16];
  std::snprintf(position, sizeof position, "%03u/%03u", unsigned(cursorRow + 1) % 1000,
                unsigned(cursorCol + 1) % 1000);
  if (width >= 7) put(line, static_cast<uint16_t>(width - 7), position);
  return line;
}

}  // namespace term
