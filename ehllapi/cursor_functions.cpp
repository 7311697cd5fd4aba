// QUERY_CURSOR_LOC, SET_CURSOR, CONVERT_POS_ROW_COL.
#include "ehllapi/functions.h"

namespace ehllapi {

ReturnCode queryCursorLoc(Application& app, Call& call) {
  ReturnCode rc = kRcOk;
  tn3270::ImageHeader head;
  if (app.connectedSession(&rc, &head) == nullptr) return rc;
  call.length = positionAt(head.cursor);
  return kRcOk;
}

ReturnCode setCursor(Application& app, Call& call) {
  ReturnCode rc = kRcOk;
  tn3270::ImageHeader head;
  HostSession* session = app.connectedSession(&rc, &head);
  if (session == nullptr) return rc;
  if (!ScreenGeometry{head.rows, head.cols}.validPosition(call.position)) return kRcBadPosition;
  if (keyboardState(head.lock) == kRcBusy) return kRcBusy;
  switch (session->moveCursor(addressOf(call.position))) {
    case tn3270::InputStatus::Ok:
      return kRcOk;
    case tn3270::InputStatus::NotConnected:
      return kRcNotConnected;
    case tn3270::InputStatus::Busy:
      return kRcBusy;
    case tn3270::InputStatus::Inhibited:  // a program attached to read only
      return kRcInhibited;
    case tn3270::InputStatus::InvalidPosition:
      return kRcBadPosition;
    default:
      return kRcSystemError;
  }
}

// The position word carries a status here: the column or position found, 0 for an invalid
// position, row or column, 9998 for an unknown session, 9999 for an option other than P or R.
ReturnCode convertPosRowCol(Application& app, Call& call) {
  std::optional<char> psid = app.namedSession(call.byte(0));
  if (!psid) return kConvertInvalidPsid;
  ScreenGeometry geometry = app.geometry(*psid);
  switch (call.byte(1)) {
    case 'P':
      if (!geometry.validPosition(call.position)) return kConvertInvalidInput;
      call.length = geometry.rowOf(call.position);
      return geometry.columnOf(call.position);
    case 'R':
      if (!geometry.validRow(call.length)) {
        call.length = 0;
        return kConvertInvalidInput;
      }
      if (!geometry.validColumn(call.position)) return kConvertInvalidInput;
      return geometry.position(call.length, call.position);
    default:
      return kConvertInvalidOption;
  }
}

}  // namespace ehllapi
