// STORAGE_MGR has no meaning without far pointers: not supported (10).
#include "ehllapi/functions.h"

namespace ehllapi {

ReturnCode storageManager(Application&, Call&) {
  return kRcUnsupported;
}

}  // namespace ehllapi
