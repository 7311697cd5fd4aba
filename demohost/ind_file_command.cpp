/*
 * Turns one typed IND$FILE line into a checked command, or into the number of the TRANS message
 * that says why it was refused. The shared tn3270 parser splits the line first; its error kinds
 * map to message numbers here. The host file name then goes through the TSO or the CMS checker,
 * which completes and upper-cases it, and the remaining options are copied across. indFileMessage
 * is the separate second step that turns a number into the text the terminal shows.
 */
#include "demohost/ind_file_command.h"

#include "demohost/upper_case.h"
#include "tn3270/file_transfer_command.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

namespace demohost {
namespace {

constexpr size_t kLongestName = 44;
constexpr size_t kLongestQualifier = 8;

bool nationalOrAlpha(char c) {
  // The cast matters because the cctype functions are undefined for negative char values, which
  // bytes above 0x7F can be.
  return std::isalpha(static_cast<unsigned char>(c)) || c == '@' || c == '#' || c == '$';
}

// One to eight letters, digits or national characters, not starting with a digit.
bool validQualifier(std::string_view q) {
  // The first character is tested apart because the later ones may also be digits or hyphens. An
  // empty string is refused here, which is what catches empty qualifiers and members.
  if (q.empty() || q.size() > kLongestQualifier || !nationalOrAlpha(q[0])) return false;
  return std::all_of(q.begin(), q.end(), [](char c) {
    return nationalOrAlpha(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '-';
  });
}

// Checks and completes a TSO data set name: 'HLQ.NAME(MEMBER)' or NAME(MEMBER) (the user id
// is put in front of a name without quotes).
std::optional<std::string> tsoName(std::string_view typed, std::string_view userId) {
  std::string name;
  // The size test keeps a lone quote from counting as both the opening and the closing one; it
  // ends up refused below, like a name with a quote on one side.
  if (typed.size() >= 2 && typed.front() == '\'' && typed.back() == '\'') {
    name = upperCase(typed.substr(1, typed.size() - 2));
  } else if (typed.find('\'') == std::string_view::npos) {
    name = upperCase(userId) + "." + upperCase(typed);
  } else {
    return {};
  }
  std::string_view base = name;
  size_t open = name.find('(');
  if (open != std::string::npos) {
    // For "A.B(MEM)" the size is 8 and open is 3, so the member is the 3 characters from index 4,
    // "MEM". The member obeys the same rules as a qualifier, so "A.B()" is refused.
    if (name.back() != ')' ||
        !validQualifier(std::string_view(name).substr(open + 1, name.size() - open - 2))) {
      return {};
    }
    base = std::string_view(name).substr(0, open);
  }
  // The limit covers the qualifiers and their dots, including an added user id, but not the
  // member.
  if (base.size() > kLongestName) return {};
  size_t start = 0;
  while (true) {
    size_t dot = base.find('.', start);
    // Leading, trailing or doubled dots leave an empty qualifier and fail here: "A..B" gives "A",
    // then "".
    if (!validQualifier(base.substr(start, dot == std::string_view::npos ? dot : dot - start)))
      return {};
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return name;
}

// "fn ft [fm]" (single blanks): names of one to eight characters, a file mode letter with an
// optional digit.
std::optional<std::string> cmsName(std::string_view typed) {
  std::vector<std::string_view> parts;
  for (size_t at = 0; at <= typed.size();) {
    // When no blank is left, find returns npos and min turns it into the end of the text. "PROFILE
    // EXEC A" yields blanks at 7 and 12, then 14, and at becomes 15, which ends the loop.
    size_t blank = std::min(typed.find(' ', at), typed.size());
    parts.push_back(typed.substr(at, blank - at));
    at = blank + 1;
  }
  // A name typed as "profile exec" gets mode A and comes out as "PROFILE EXEC A".
  std::string fm = parts.size() == 3 ? upperCase(parts[2]) : "A";
  bool fmValid =
      (fm.size() == 1 || (fm.size() == 2 && std::isdigit(static_cast<unsigned char>(fm[1])))) &&
      std::isalpha(static_cast<unsigned char>(fm[0]));
  if (!fmValid) return {};
  for (size_t i = 0; i < 2; ++i) {
    if (parts[i].size() > kLongestQualifier ||
        !std::all_of(parts[i].begin(), parts[i].end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '#' || c == '@' ||
                 c == '+' || c == '-' || c == '_' || c == ':';
        })) {
      return {};
    }
  }
  return upperCase(parts[0]) + " " + upperCase(parts[1]) + " " + fm;
}

}  // namespace

IndFileParse parseIndFileCommand(std::string_view line, std::string_view userId) {
  tn3270::ParsedArguments parsed = tn3270::parseIndFileCommand(line);
  switch (parsed.error) {
    case tn3270::ArgumentError::Request:
      return {{}, kTransBadRequest};
    case tn3270::ArgumentError::Name:
      return {{}, kTransBadName};
    case tn3270::ArgumentError::Option:
      return {{}, kTransBadOption};
    case tn3270::ArgumentError::None:
      break;
  }
  // Dereferencing relies on the parser filling in options whenever it reports no error; the other
  // error kinds have returned above.
  const tn3270::TransferOptions& o = *parsed.options;
  IndFileCommand c;
  c.put = o.upload;
  c.cms = o.system == tn3270::HostSystem::Cms;
  std::optional<std::string> name = c.cms ? cmsName(o.hostFile) : tsoName(o.hostFile, userId);
  if (!name) return {{}, kTransBadName};
  c.dataSet = std::move(*name);
  c.ascii = o.ascii;
  c.crlf = o.crlf;
  c.append = o.append;
  switch (o.recfm) {
    case tn3270::RecordFormat::Fixed:
      c.recfm = 'F';
      break;
    case tn3270::RecordFormat::Variable:
      c.recfm = 'V';
      break;
    case tn3270::RecordFormat::Undefined:
      c.recfm = 'U';
      break;
    // Leaves recfm at 0, which stands for not given.
    case tn3270::RecordFormat::Default:
      break;
  }
  c.lrecl = o.lrecl;
  c.blksize = o.blksize;
  c.primarySpace = o.primarySpace;
  c.secondarySpace = o.secondarySpace;
  switch (o.spaceUnit) {
    case tn3270::SpaceUnit::Tracks:
      c.spaceUnit = "TRACKS";
      break;
    case tn3270::SpaceUnit::Cylinders:
      c.spaceUnit = "CYLINDERS";
      break;
    case tn3270::SpaceUnit::Avblock:
      c.spaceUnit = "AVBLOCK(" + std::to_string(o.avblock) + ")";
      break;
    case tn3270::SpaceUnit::Default:
      break;
  }
  return {std::move(c), 0};
}

std::string indFileMessage(int number) {
  // Stays in place for a number the switch does not list.
  const char* text = "Error in file transfer: file transfer canceled";
  switch (number) {
    case kTransComplete:
      text = "File transfer complete";
      break;
    case kTransSegmented:
      text = "File transfer complete with records segmented";
      break;
    case kTransWriteError:
      text = "Error writing file to host: file transfer canceled";
      break;
    case kTransReadError:
      text = "Error reading file from host: file transfer canceled";
      break;
    case kTransNoStorage:
      text = "Required host storage unavailable: file transfer canceled";
      break;
    case kTransBadRequest:
      text = "Incorrect request code: file transfer canceled";
      break;
    case kTransBadName:
      text = "Missing or incorrect TSO data set name: file transfer canceled";
      break;
    case kTransBadOption:
      text = "Incorrect option specified: file transfer canceled";
      break;
    case kTransCmsNotFound:
      text = "CMS file not found: file transfer canceled";
      break;
    default:
      break;
  }
  char prefix[16];
  // Pads to two digits, so 3 gives "TRANS03 " and 34 gives "TRANS34 "; snprintf cuts anything
  // longer than the buffer.
  std::snprintf(prefix, sizeof prefix, "TRANS%02d ", number);
  return prefix + std::string(text);
}

}  // namespace demohost
