// The character set the user's locale (LC_ALL, LC_CTYPE, LANG) gives text.
#pragma once

namespace platform {

// True when the locale's character set is UTF-8.
bool localeIsUtf8();

}  // namespace platform
