// Transfer: an IND$FILE transfer either way through the session's file transfer, started by
// typing the command at the cursor; the action ends when the host's closing message has come.
#pragma once

#include "s3270/actions.h"

namespace s3270 {

void transferAction(Emulator& em, const Action& a, Reply& reply);

}  // namespace s3270
