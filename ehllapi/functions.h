// The EHLLAPI functions, one handler each, grouped by the files that hold them. A handler
// checks its arguments, does its work and returns what goes into the position word; it
// changes the length word and the data buffer only where the function returns something
// there.
#pragma once

#include "ehllapi/application.h"
#include "ehllapi/call.h"

namespace ehllapi {

// The return code that describes the keyboard: 4 while the host has it, 5 while an operator
// error stands, else 0.
inline ReturnCode keyboardState(const tn3270::Oia& oia) {
  if (oia.isBusy()) return kRcBusy;
  if (oia.isInhibited()) return kRcInhibited;
  return kRcOk;
}

// True when a position (1-based) is on the screen.
inline bool onScreen(const tn3270::Screen& screen, unsigned position) {
  return ScreenGeometry{screen.rows(), screen.cols()}.validPosition(position);
}

// connection_functions.cpp
ReturnCode connectPs(Application& app, Call& call);        // 1
ReturnCode disconnectPs(Application& app, Call& call);     // 2
ReturnCode setSessionParms(Application& app, Call& call);  // 9
ReturnCode reserve(Application& app, Call& call);          // 11
ReturnCode release(Application& app, Call& call);          // 12
ReturnCode resetSystem(Application& app, Call& call);      // 21

// keyboard_functions.cpp
ReturnCode sendKey(Application& app, Call& call);  // 3
ReturnCode wait(Application& app, Call& call);     // 4
ReturnCode pause(Application& app, Call& call);    // 18

// copy_functions.cpp
ReturnCode copyPs(Application& app, Call& call);          // 5
ReturnCode copyPsToStr(Application& app, Call& call);     // 8
ReturnCode copyOia(Application& app, Call& call);         // 13
ReturnCode copyStrToPs(Application& app, Call& call);     // 15
ReturnCode copyStrToField(Application& app, Call& call);  // 33
ReturnCode copyFieldToStr(Application& app, Call& call);  // 34

// search_functions.cpp
ReturnCode searchPs(Application& app, Call& call);     // 6
ReturnCode searchField(Application& app, Call& call);  // 30

// field_functions.cpp
ReturnCode queryFieldAttr(Application& app, Call& call);  // 14
ReturnCode findFieldPos(Application& app, Call& call);    // 31
ReturnCode findFieldLen(Application& app, Call& call);    // 32

// cursor_functions.cpp
ReturnCode queryCursorLoc(Application& app, Call& call);    // 7
ReturnCode setCursor(Application& app, Call& call);         // 40
ReturnCode convertPosRowCol(Application& app, Call& call);  // 99

// query_functions.cpp
ReturnCode querySessions(Application& app, Call& call);       // 10
ReturnCode querySystem(Application& app, Call& call);         // 20
ReturnCode querySessionStatus(Application& app, Call& call);  // 22

// notify_functions.cpp
ReturnCode startHostNotify(Application& app, Call& call);      // 23
ReturnCode queryHostUpdate(Application& app, Call& call);      // 24
ReturnCode stopHostNotify(Application& app, Call& call);       // 25
ReturnCode startCloseIntercept(Application& app, Call& call);  // 41
ReturnCode queryCloseIntercept(Application& app, Call& call);  // 42
ReturnCode stopCloseIntercept(Application& app, Call& call);   // 43

// key_intercept_functions.cpp
ReturnCode startKeyIntercept(Application& app, Call& call);    // 50
ReturnCode getKey(Application& app, Call& call);               // 51
ReturnCode postInterceptStatus(Application& app, Call& call);  // 52
ReturnCode stopKeyIntercept(Application& app, Call& call);     // 53

// window_functions.cpp
ReturnCode connectPmServices(Application& app, Call& call);     // 101
ReturnCode disconnectPmServices(Application& app, Call& call);  // 102
ReturnCode queryWindowCoords(Application& app, Call& call);     // 103
ReturnCode pmWindowStatus(Application& app, Call& call);        // 104
ReturnCode changeSwitchName(Application& app, Call& call);      // 105
ReturnCode changeWindowName(Application& app, Call& call);      // 106

// unsupported_functions.cpp
ReturnCode storageManager(Application& app, Call& call);  // 17

// file_transfer_functions.cpp
ReturnCode sendFile(Application& app, Call& call);     // 90
ReturnCode receiveFile(Application& app, Call& call);  // 91

}  // namespace ehllapi
