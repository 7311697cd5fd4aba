// The session parameters an application sets with SET_SESSION_PARMS (function 9). They apply
// to every session of the application and last until changed or until RESET_SYSTEM.
//
//   SessionParms parms;
//   auto result = applySessionOptions(parms, "STREOT,EOT=;,SRCHBKWD");
//   // result.allValid; parms.stringMode == StringMode::Terminated; parms.eot == ';'
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "sessions/sharing.h"

namespace ehllapi {

enum class StringMode { Length, Terminated };    // STRLEN / STREOT
enum class AttributeMode { Blank, Raw, Null };   // NOATTRB / ATTRB / NULLATTRB
enum class WaitMode { Timed, Long, None };       // TWAIT / LWAIT / NWAIT
enum class TraceMode { AsConfigured, On, Off };  // neither / TRON / TROFF

struct SessionParms {
  StringMode stringMode = StringMode::Length;
  char eot = '\0';
  bool searchFrom = false;      // SRCHFROM: the position word bounds the search
  bool searchBackward = false;  // SRCHBKWD
  AttributeMode attributes = AttributeMode::Blank;
  bool interruptiblePause = false;  // IPAUSE
  char escape = '@';
  bool autoReset = true;
  WaitMode wait = WaitMode::Timed;
  bool eab = false;
  bool translateEab = false;    // XLATE
  bool blankNulls = true;       // BLANK: host nulls come back as blanks
  bool configuredSize = false;  // CFGSIZE
  bool display = true;          // DISPLAY: non-display fields are copied as they are
  bool putEab = false;
  bool shiftBytes = false;  // SO: copies show a double-byte page's SO and SI as 0E and 0F
  bool retry = false;
  bool quiet = false;          // QUIET: no transfer progress lines, no failures explained
  char transferTimeout = '0';  // TIMEOUT=c: 0 none, 1-9 half minutes, J-N 5 to 7 minutes
  // TRON / TROFF switch the data-stream trace of the connected session and of the sessions
  // connected later; until either is given, a session traces as its table line says.
  TraceMode trace = TraceMode::AsConfigured;
  // How this program shares a session the agent holds with other programs; both take effect
  // at the next CONNECT_PS.
  sessions::agent::Sharing sharing = sessions::agent::kDefaultSharing;
  std::string sharingKey;  // KEY$nnnnnnnn, empty for NOKEY

  bool operator==(const SessionParms&) const = default;
};

struct OptionsResult {
  bool allValid = true;
  // Bytes of the option string before its first invalid option (the whole string when
  // every option is valid).
  std::size_t validPrefix = 0;
};

// Applies option words separated by commas or blanks, in order. Valid options take effect
// even when others are invalid. Keywords are matched without regard to case; the byte after
// EOT=, ESC= and TIMEOUT= is taken literally.
OptionsResult applySessionOptions(SessionParms& parms, std::string_view options);

}  // namespace ehllapi
