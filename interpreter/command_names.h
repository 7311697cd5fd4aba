// The name lookup of the command language: a command line's FNUM text against the names of
// the function table, which is also the set of valid function numbers and the content of the
// code list of the help screens.
//
//   char fnum[] = "sendkey ";
//   lookUpCommandName(fnum);   // 3, and fnum now reads "SENDKEY "
#pragma once

#include <cstdint>

namespace interpreter {

// Upper-cases fnum in place (a to z only) and returns the number of the longest table name
// that fnum begins with, or -1.
std::int16_t lookUpCommandName(char* fnum);

}  // namespace interpreter
