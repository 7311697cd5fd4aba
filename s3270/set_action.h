// Set and Toggle: the settings of s3270 that have a meaning here, read and changed by name.
//   Set()                      every setting, "name: value"
//   Set(name)                  its value
//   Set(name, value, ...)      changes each named setting
//   Toggle(name[, value])      flips a true/false setting, or sets it
#pragma once

#include "s3270/actions.h"

namespace s3270 {

void setAction(Emulator& em, const Action& a, Reply& reply);
void toggleAction(Emulator& em, const Action& a, Reply& reply);

}  // namespace s3270
