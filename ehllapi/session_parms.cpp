#include "ehllapi/session_parms.h"

#include <algorithm>
#include <cctype>

namespace ehllapi {
namespace {

using Setter = void (*)(SessionParms&);

// A keyword without a value. The setter is a plain function pointer, so the lambdas in the table
// cannot capture anything.
struct Option {
  std::string_view name;
  Setter set;
};

// Options whose effect is outside this layer (sharing
// between applications, the physical connect, DBCS and 5250 presentation spaces, the
// OIA format) are accepted so that scripts written for them keep running.
void accept(SessionParms&) {}

constexpr Option kOptions[] = {
    {"STRLEN", [](SessionParms& p) { p.stringMode = StringMode::Length; }},
    {"STREOT", [](SessionParms& p) { p.stringMode = StringMode::Terminated; }},
    {"SRCHALL", [](SessionParms& p) { p.searchFrom = false; }},
    {"SRCHFROM", [](SessionParms& p) { p.searchFrom = true; }},
    {"SRCHFRWD", [](SessionParms& p) { p.searchBackward = false; }},
    {"SRCHBKWD", [](SessionParms& p) { p.searchBackward = true; }},
    {"NOATTRB", [](SessionParms& p) { p.attributes = AttributeMode::Blank; }},
    {"ATTRB", [](SessionParms& p) { p.attributes = AttributeMode::Raw; }},
    {"NULLATTRB", [](SessionParms& p) { p.attributes = AttributeMode::Null; }},
    {"FPAUSE", [](SessionParms& p) { p.interruptiblePause = false; }},
    {"IPAUSE", [](SessionParms& p) { p.interruptiblePause = true; }},
    {"AUTORESET", [](SessionParms& p) { p.autoReset = true; }},
    {"NORESET", [](SessionParms& p) { p.autoReset = false; }},
    {"TWAIT", [](SessionParms& p) { p.wait = WaitMode::Timed; }},
    {"LWAIT", [](SessionParms& p) { p.wait = WaitMode::Long; }},
    {"NWAIT", [](SessionParms& p) { p.wait = WaitMode::None; }},
    {"NOEAB", [](SessionParms& p) { p.eab = false; }},
    {"EAB", [](SessionParms& p) { p.eab = true; }},
    {"NOXLATE", [](SessionParms& p) { p.translateEab = false; }},
    {"XLATE", [](SessionParms& p) { p.translateEab = true; }},
    {"BLANK", [](SessionParms& p) { p.blankNulls = true; }},
    {"NOBLANK", [](SessionParms& p) { p.blankNulls = false; }},
    {"NOCFGSIZE", [](SessionParms& p) { p.configuredSize = false; }},
    {"CFGSIZE", [](SessionParms& p) { p.configuredSize = true; }},
    {"DISPLAY", [](SessionParms& p) { p.display = true; }},
    {"NODISPLAY", [](SessionParms& p) { p.display = false; }},
    {"NOPUTEAB", [](SessionParms& p) { p.putEab = false; }},
    {"PUTEAB", [](SessionParms& p) { p.putEab = true; }},
    {"NORETRY", [](SessionParms& p) { p.retry = false; }},
    {"RETRY", [](SessionParms& p) { p.retry = true; }},
    {"NOQUIET", [](SessionParms& p) { p.quiet = false; }},
    {"QUIET", [](SessionParms& p) { p.quiet = true; }},
    {"CONLOG", accept},
    {"CONPHYS", accept},
    {"NOEAD", accept},
    {"EAD", accept},
    {"NOSO", [](SessionParms& p) { p.shiftBytes = false; }},
    {"SO", [](SessionParms& p) { p.shiftBytes = true; }},
    {"SPACESO", [](SessionParms& p) { p.shiftBytes = false; }},
    {"NOEXTEND_PS", accept},
    {"EXTEND_PS", accept},
    {"NOKEY", [](SessionParms& p) { p.sharingKey.clear(); }},
    {"OLDOIA", accept},
    {"NEWOIA", accept},
    {"TRON", [](SessionParms& p) { p.trace = TraceMode::On; }},
    {"TROFF", [](SessionParms& p) { p.trace = TraceMode::Off; }},
};

bool isSeparator(char c) {
  return c == ',' || c == ' ';
}

// Folds only word, so a keyword holding a lower-case letter could not match. The sizes are
// compared first because std::equal gets no end for keyword and would read past a shorter one.
bool sameWord(std::string_view word, std::string_view keyword) {
  return word.size() == keyword.size() &&
         std::equal(word.begin(), word.end(), keyword.begin(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) == b;
         });
}

bool startsWithWord(std::string_view text, std::string_view keyword) {
  return text.size() >= keyword.size() && sameWord(text.substr(0, keyword.size()), keyword);
}

// The byte is not folded to upper case, so TIMEOUT=j is refused while TIMEOUT=J is taken.
bool validTimeoutCode(char c) {
  return (c >= '0' && c <= '9') || (c >= 'J' && c <= 'N');
}

// Reads one option at the start of text; returns its length in bytes and whether it is valid.
struct Word {
  // Set for invalid options too, since the caller needs it to step over them.
  std::size_t length;
  bool valid;
};

Word applyOne(SessionParms& parms, std::string_view text) {
  // EOT=, ESC= and TIMEOUT= take the next byte literally, even a comma.
  for (std::string_view prefix : {"EOT=", "ESC=", "TIMEOUT="}) {
    if (!startsWithWord(text, prefix)) continue;
    if (text.size() == prefix.size()) return {text.size(), false};
    char value = text[prefix.size()];
    std::size_t length = prefix.size() + 1;
    bool ended = length == text.size() || isSeparator(text[length]);
    if (!ended) {
      while (length < text.size() && !isSeparator(text[length])) ++length;
      return {length, false};
    }
    if (value == ' ') return {length, false};
    if (prefix == "EOT=") {
      parms.eot = value;
    } else if (prefix == "ESC=") {
      parms.escape = value;
    } else if (!validTimeoutCode(value)) {
      return {length, false};
    } else {
      parms.transferTimeout = value;
    }
    return {length, true};
  }
  std::size_t length = 0;
  while (length < text.size() && !isSeparator(text[length])) ++length;
  std::string_view word = text.substr(0, length);
  // KEY$ and an eight-character sharing key, taken as written.
  if (startsWithWord(word, "KEY$")) {
    if (word.size() != 12) return {length, false};
    parms.sharingKey = std::string(word.substr(4));
    return {length, true};
  }
  for (const sessions::agent::SharingName& row : sessions::agent::kSharingNames) {
    if (sameWord(word, row.name)) {
      parms.sharing = row.sharing;
      return {length, true};
    }
  }
  for (const Option& option : kOptions) {
    if (sameWord(word, option.name)) {
      option.set(parms);
      return {length, true};
    }
  }
  return {length, false};
}

}  // namespace

OptionsResult applySessionOptions(SessionParms& parms, std::string_view options) {
  OptionsResult result;
  result.validPrefix = options.size();
  std::size_t at = 0;
  while (at < options.size()) {
    if (isSeparator(options[at])) {
      ++at;
      continue;
    }
    Word word = applyOne(parms, options.substr(at));
    // Only the first invalid option sets the offset. In "STRLEN,FOO,BAR" FOO starts at 7, so
    // validPrefix becomes 7 and BAR at 11 leaves it alone.
    if (!word.valid && result.allValid) {
      result.allValid = false;
      result.validPrefix = at;
    }
    at += word.length;
  }
  return result;
}

}  // namespace ehllapi
