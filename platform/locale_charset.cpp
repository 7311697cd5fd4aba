#include "platform/locale_charset.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

namespace platform {

bool localeIsUtf8() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = ::nl_langinfo(CODESET);
  bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

}  // namespace platform
