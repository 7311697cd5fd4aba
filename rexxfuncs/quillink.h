// QUILLINK: the REXX external functions OPENQUIL and SENDQUIL, the library's only exports.
//
//   call RxFuncAdd 'OPENQUIL', 'quillink', 'OPENQUIL'
//   call RxFuncAdd 'SENDQUIL', 'quillink', 'SENDQUIL'
//   h = OPENQUIL('\pipe\demo')          /* "5 " on success */
//   say SENDQUIL(h, '3 TSO@E')          /* the interpreter's reply */
//   call SENDQUIL h, 'closepipe'
//
// Both always return status 0; the outcome is in the result string.
#pragma once

#include <rexxsaa.h>

extern "C" {

APIRET APIENTRY OPENQUIL(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queueName, PRXSTRING result);

APIRET APIENTRY SENDQUIL(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queueName, PRXSTRING result);

}  // extern "C"
