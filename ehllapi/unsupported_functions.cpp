// STORAGE_MGR has no meaning without far pointers: not supported (10). File transfer
// (SEND_FILE, RECEIVE_FILE) is not available yet: a system error (9) with the reason on
// standard error.
#include "ehllapi/functions.h"
#include "ehllapi/report.h"

namespace ehllapi {

ReturnCode storageManager(Application&, Call&) { return kRcUnsupported; }

ReturnCode sendFile(Application&, Call&) {
  reportProblem("SEND_FILE: file transfer is not available in this version");
  return kRcSystemError;
}

ReturnCode receiveFile(Application&, Call&) {
  reportProblem("RECEIVE_FILE: file transfer is not available in this version");
  return kRcSystemError;
}

}  // namespace ehllapi
