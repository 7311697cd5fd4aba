// The EHLLAPI functions, one handler each, grouped by the files that hold them; entry.cpp
// pairs each with its row of the function table. A handler checks its arguments, does its work
// and returns what goes into the position word; it changes the length word and the data buffer
// only where the function returns something there.
#pragma once

#include "ehllapi/application.h"
#include "ehllapi/async_requests.h"
#include "ehllapi/call.h"

namespace ehllapi {

// The return code that describes the keyboard: 1 once the connection is gone, 4 while the
// host has it, 5 while an operator error stands, else 0.
inline ReturnCode keyboardState(tn3270::Lock lock) {
  if (lock == tn3270::Lock::NotConnected) return kRcNotConnected;
  if (lock == tn3270::Lock::TerminalWait || lock == tn3270::Lock::SystemWait) return kRcBusy;
  if (lock == tn3270::Lock::OperatorError) return kRcInhibited;
  return kRcOk;
}
inline ReturnCode keyboardState(const tn3270::Oia& oia) {
  return keyboardState(oia.lock);
}

// True when a position (1-based) is on the screen.
inline bool onScreen(const tn3270::Screen& screen, unsigned position) {
  return ScreenGeometry{screen.rows(), screen.cols()}.validPosition(position);
}

// connection_functions.cpp
ReturnCode connectPs(Application& app, Call& call);
ReturnCode disconnectPs(Application& app, Call& call);
ReturnCode setSessionParms(Application& app, Call& call);
ReturnCode reserve(Application& app, Call& call);
ReturnCode release(Application& app, Call& call);
ReturnCode resetSystem(Application& app, Call& call);

// keyboard_functions.cpp
ReturnCode sendKey(Application& app, Call& call);
ReturnCode wait(Application& app, Call& call);
ReturnCode pause(Application& app, Call& call);

// copy_functions.cpp
ReturnCode copyPs(Application& app, Call& call);
ReturnCode copyPsToStr(Application& app, Call& call);
ReturnCode copyOia(Application& app, Call& call);
ReturnCode copyStrToPs(Application& app, Call& call);
ReturnCode copyStrToField(Application& app, Call& call);
ReturnCode copyFieldToStr(Application& app, Call& call);
// Writes text into the connected PS from a position, as COPY_STR_TO_PS writes its string.
ReturnCode putTextAt(Application& app, std::uint16_t position, std::string_view text);

// clipboard_functions.cpp
ReturnCode copyPsToClipboard(Application& app, Call& call);
ReturnCode pasteClipboardToPs(Application& app, Call& call);

// search_functions.cpp
ReturnCode searchPs(Application& app, Call& call);
ReturnCode searchField(Application& app, Call& call);

// field_functions.cpp
ReturnCode queryFieldAttr(Application& app, Call& call);
ReturnCode findFieldPos(Application& app, Call& call);
ReturnCode findFieldLen(Application& app, Call& call);

// cursor_functions.cpp
ReturnCode queryCursorLoc(Application& app, Call& call);
ReturnCode setCursor(Application& app, Call& call);
ReturnCode convertPosRowCol(Application& app, Call& call);

// query_functions.cpp
ReturnCode querySessions(Application& app, Call& call);
ReturnCode querySystem(Application& app, Call& call);
ReturnCode querySessionStatus(Application& app, Call& call);

// notify_functions.cpp
ReturnCode startHostNotify(Application& app, Call& call);
ReturnCode queryHostUpdate(Application& app, Call& call);
ReturnCode stopHostNotify(Application& app, Call& call);

// comm_notify_functions.cpp
ReturnCode startCommNotify(Application& app, Call& call);
ReturnCode queryCommEvent(Application& app, Call& call);
ReturnCode stopCommNotify(Application& app, Call& call);

// close_intercept_functions.cpp
ReturnCode startCloseIntercept(Application& app, Call& call);
ReturnCode queryCloseIntercept(Application& app, Call& call);
ReturnCode stopCloseIntercept(Application& app, Call& call);

// key_intercept_functions.cpp
ReturnCode startKeyIntercept(Application& app, Call& call);
ReturnCode getKey(Application& app, Call& call);
ReturnCode postInterceptStatus(Application& app, Call& call);
ReturnCode stopKeyIntercept(Application& app, Call& call);

// window_functions.cpp
ReturnCode connectPmServices(Application& app, Call& call);
ReturnCode disconnectPmServices(Application& app, Call& call);
ReturnCode queryWindowCoords(Application& app, Call& call);
ReturnCode pmWindowStatus(Application& app, Call& call);
ReturnCode changeSwitchName(Application& app, Call& call);
ReturnCode changeWindowName(Application& app, Call& call);

// unsupported_functions.cpp
ReturnCode storageManager(Application& app, Call& call);

// file_transfer_functions.cpp
ReturnCode sendFile(Application& app, Call& call);
ReturnCode receiveFile(Application& app, Call& call);

// macro_functions.cpp
ReturnCode startPlayingMacro(Application& app, Call& call);

// ps_lock_functions.cpp
ReturnCode lockPsApi(Application& app, Call& call);

// transfer_cancel.cpp
ReturnCode cancelFileTransfer(Application& app, Call& call);

}  // namespace ehllapi
