#include "s3270/status_line.h"

#include <cstdio>

namespace s3270 {

namespace {

using tn3270::ConnectionState;
using tn3270::Lock;

char modeField(ConnectionState state) {
  switch (state) {
    case ConnectionState::Disconnected:
      return 'N';
    case ConnectionState::Negotiating:
      return 'P';
    case ConnectionState::Nvt:
      return 'C';
    case ConnectionState::Tn3270:
    case ConnectionState::Tn3270eUnbound:
    case ConnectionState::Tn3270eSscpLu:
    case ConnectionState::Tn3270eLuLu:
      return 'I';
  }
  return 'N';
}

}  // namespace

std::string formatStatus(const StatusInput& in) {
  char keyboard = 'L', formatting = 'U', protection = 'U', mode = 'N';
  unsigned rows = 24, cols = 80, row = 0, col = 0;
  std::string connection = "N";
  if (in.snapshot != nullptr) {
    const tn3270::Screen& screen = in.snapshot->screen;
    bool connected = in.snapshot->oia.connection != ConnectionState::Disconnected;
    formatting = screen.isFormatted() ? 'F' : 'U';
    rows = screen.rows();
    cols = screen.cols();
    row = screen.cursor() / cols;
    col = screen.cursor() % cols;
    if (connected) {
      keyboard = in.snapshot->oia.lock == Lock::None ? 'U' : 'L';
      // The field that holds the cursor, its attribute position included, as s3270 shows it.
      std::optional<tn3270::Field> field = screen.fieldAt(screen.cursor());
      if (field && field->isProtected()) protection = 'P';
      connection = "C(" + in.host + ")";
      mode = modeField(in.snapshot->oia.connection);
    }
  }
  char tail[96];
  std::snprintf(tail, sizeof tail, " %c %u %u %u %u %u 0x0 %.3f", mode, unsigned{in.model}, rows,
                cols, row, col, in.seconds);
  return std::string{keyboard, ' ', formatting, ' ', protection, ' '} + connection + tail;
}

}  // namespace s3270
