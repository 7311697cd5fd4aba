// The demo host's own words in the languages of the double-byte pages: the greeting on the
// logon panel and the help line, in UTF-8.
#pragma once

#include "tn3270/codepage.h"

namespace demohost {

struct Greeting {
  const char* greeting;
  const char* help;
};

// Japanese on 930, 939, 1390 and 1399; Simplified Chinese on 935 and 1388; Traditional Chinese
// on 937; Korean on 933 and 1364; nullptr on a single-byte page.
const Greeting* greetingFor(const tn3270::CodePage& page);

}  // namespace demohost
