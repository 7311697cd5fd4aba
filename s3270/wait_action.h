// Wait([timeout,] condition): waits for the session's state, as s3270 does.
#pragma once

#include "s3270/actions.h"

namespace s3270 {

void waitAction(Emulator& emulator, const Action& action, Reply& reply);

}  // namespace s3270
