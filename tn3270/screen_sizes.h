// The screen sizes a terminal takes from its session: the model's own (24x80, and the model's
// alternate), or the ones a BIND names (TN3270E BIND-IMAGE), until the UNBIND.
#pragma once

#include <cstdint>
#include <span>

#include "tn3270/session_options.h"
#include "tn3270/terminal.h"

namespace tn3270 {

void takeModelSizes(Terminal& terminal, const Model& model);
// False when the BIND names no usable size; the sizes then stay as they are.
bool takeBindSizes(Terminal& terminal, std::span<const uint8_t> bind, const Model& model);

}  // namespace tn3270
