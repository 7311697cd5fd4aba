// Query(keyword): the session's settings and state in s3270's words.
#pragma once

#include "s3270/actions.h"

namespace s3270 {

void queryAction(Emulator& emulator, const Action& action, Reply& reply);

}  // namespace s3270
