#include "ehllapi/session_table.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ehllapi {
namespace {

// The words are views into line, so they last only as long as its text. There is no quoting: a
// blank or tab ends a word, so a path containing one cannot be written in the table.
std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    std::size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    // Trailing blanks leave start at the end of the line, which must not add an empty word.
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

// Accepts text only if the number uses all of it: "60s" stops at the s and fails. A value too
// large for Number is an error rather than a wrapped result.
template <typename Number>
bool parseNumber(std::string_view text, Number& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

std::string parseWhere(std::string_view where, SessionEntry& entry) {
  if (where == "demo:") {
    entry.demo = true;
    return "";
  }
  if (!where.starts_with("tn3270://") && !where.starts_with("tn3270s://")) {
    return "\"" + std::string(where) + "\" is not tn3270://HOST:PORT, tn3270s://HOST:PORT or demo:";
  }
  std::string error;
  std::optional<tn3270::Target> target = tn3270::parseTarget(where, &error);
  // An empty string would read as success to the caller, so this relies on parseTarget filling
  // error when it fails.
  if (!target) return error;
  entry.demo = false;
  entry.target = *target;
  return "";
}

// Relative paths are taken from baseDirectory, not the working directory: "certs/ca.pem" with base
// "/etc/talvor" becomes "/etc/talvor/certs/ca.pem". Whether the file exists is not checked here,
// and "~" is not expanded.
std::string resolvePath(std::string_view path, std::string_view baseDirectory) {
  if (path.starts_with("/") || baseDirectory.empty()) return std::string(path);
  std::string resolved(baseDirectory);
  if (!resolved.ends_with("/")) resolved += '/';
  return resolved + std::string(path);
}

std::string parseOption(std::string_view option, SessionEntry& entry,
                        std::string_view baseDirectory) {
  std::size_t equals = option.find('=');
  if (equals == std::string_view::npos || equals == 0 || equals + 1 == option.size()) {
    return "option \"" + std::string(option) + "\" is not NAME=VALUE";
  }
  std::string_view name = option.substr(0, equals);
  std::string_view value = option.substr(equals + 1);
  if (name == "model") {
    std::optional<tn3270::Model> model = tn3270::parseModel(value);
    if (!model) {
      return "unknown model \"" + std::string(value) + "\" (3278-2 ... 3279-5, optionally -E)";
    }
    entry.options.model = *model;
  } else if (name == "codepage") {
    entry.options.codePage = tn3270::findCodePage(value);
    if (entry.options.codePage == nullptr)
      return "unknown code page \"" + std::string(value) + "\"";
  } else if (name == "lu") {
    if (value.front() == ',' || value.back() == ',' || value.find(",,") != std::string_view::npos)
      return "lu takes LU names separated by commas, not \"" + std::string(value) + "\"";
    entry.options.lu = std::string(value);
  } else if (name == "tn3270e") {
    if (value != "no" && value != "yes")
      return "tn3270e takes yes or no, not \"" + std::string(value) + "\"";
    entry.options.tn3270e = value == "yes";
  } else if (name == "nop") {
    int seconds = 0;
    if (!parseNumber(value, seconds) || seconds <= 0 || seconds > 3600) {
      return "nop takes seconds from 1 to 3600, not \"" + std::string(value) + "\"";
    }
    entry.options.nopInterval = std::chrono::seconds(seconds);
  } else if (name == "dftsize") {
    int bytes = 0;
    if (!parseNumber(value, bytes) || bytes < tn3270::dft::kSmallestBufferSize ||
        bytes > tn3270::dft::kLargestBufferSize) {
      return "dftsize takes bytes from " + std::to_string(tn3270::dft::kSmallestBufferSize) +
             " to " + std::to_string(tn3270::dft::kLargestBufferSize) + ", not \"" +
             std::string(value) + "\"";
    }
    entry.options.dftBufferSize = uint16_t(bytes);
  } else if (name == "cafile") {
    entry.options.tls.caFile = resolvePath(value, baseDirectory);
  } else if (name == "cadir") {
    entry.options.tls.caDir = resolvePath(value, baseDirectory);
  } else if (name == "keypass") {
    entry.options.tls.keyPassFile = resolvePath(value, baseDirectory);
  } else if (name == "accept-hostname") {
    entry.options.tls.acceptHostname = std::string(value);
  } else if (name == "starttls") {
    if (value == "yes") {
      entry.options.startTls = tn3270::StartTls::Accept;
    } else if (value == "require") {
      entry.options.startTls = tn3270::StartTls::Require;
    } else if (value == "no") {
      entry.options.startTls = tn3270::StartTls::Refuse;
    } else {
      return "starttls takes yes, require or no, not \"" + std::string(value) + "\"";
    }
  } else if (name == "tls-min") {
    if (value != "1.2" && value != "1.3")
      return "tls-min takes 1.2 or 1.3, not \"" + std::string(value) + "\"";
    entry.options.tls.tls13Only = value == "1.3";
  } else if (name == "cert") {
    entry.options.tls.certFile = resolvePath(value, baseDirectory);
  } else if (name == "key") {
    entry.options.tls.keyFile = resolvePath(value, baseDirectory);
  } else if (name == "verify") {
    if (value != "no" && value != "yes")
      return "verify takes yes or no, not \"" + std::string(value) + "\"";
    entry.options.tls.verify = value == "yes";
  } else if (name == "timeout") {
    int seconds = 0;
    if (!parseNumber(value, seconds) || seconds <= 0 || seconds > 3600) {
      return "timeout takes seconds from 1 to 3600, not \"" + std::string(value) + "\"";
    }
    entry.options.connectTimeout = std::chrono::seconds(seconds);
  } else if (name == "share") {
    if (value != "no" && value != "yes")
      return "share takes yes or no, not \"" + std::string(value) + "\"";
    entry.share = value == "yes";
  } else if (name == "trace") {
    entry.options.traceFile = resolvePath(value, baseDirectory);
  } else if (name == "proxy") {
    std::string error;
    entry.options.proxy = tn3270::parseProxy(value, &error);
    if (!entry.options.proxy) return error;
  } else if (name == "tracesize") {
    int megabytes = 0;
    if (!parseNumber(value, megabytes) || megabytes <= 0 || megabytes > 4096) {
      return "tracesize takes megabytes from 1 to 4096, not \"" + std::string(value) + "\"";
    }
    entry.options.traceMaxBytes = std::uint64_t(megabytes) << 20;
  } else {
    return "unknown option \"" + std::string(name) + "\"";
  }
  return "";
}

// Stops at the first problem, so a line adds at most one error. It expects a fresh entry, since
// definition is appended to; table serves only the duplicate check.
std::string parseLine(std::string_view line, SessionEntry& entry, const SessionTable& table,
                      std::string_view baseDirectory) {
  std::vector<std::string_view> words = splitWords(line);
  if (words.size() < 3) return "expected SHORT LONG WHERE [OPTIONS]";
  std::string_view shortName = words[0];
  if (shortName.size() != 1 || shortName[0] < 'A' || shortName[0] > 'Z') {
    return "short name \"" + std::string(shortName) + "\" is not a letter A to Z";
  }
  entry.shortName = shortName[0];
  // Sees only lines accepted so far. A letter whose earlier line failed is not reported as a
  // duplicate.
  if (table.find(entry.shortName) != nullptr) {
    return std::string("session ") + entry.shortName + " is defined twice";
  }
  if (words[1].size() > 8)
    return "long name \"" + std::string(words[1]) + "\" is longer than 8 characters";
  entry.longName = std::string(words[1]);
  if (std::string problem = parseWhere(words[2], entry); !problem.empty()) return problem;
  // An option given twice on a line is not an error; the later value replaces the earlier one.
  for (std::size_t i = 3; i < words.size(); ++i) {
    if (std::string problem = parseOption(words[i], entry, baseDirectory); !problem.empty()) {
      return problem;
    }
  }
  // Joins the words with single blanks, so spacing does not affect the definition: "A   DEMO
  // demo:" gives "A DEMO demo:".
  for (std::string_view word : words) {
    if (!entry.definition.empty()) entry.definition += ' ';
    entry.definition += word;
  }
  entry.directory = std::string(baseDirectory);
  return "";
}

}  // namespace

// The pointer refers into sessions and becomes invalid when that vector grows or is cleared. Null
// means that no session has the letter.
const SessionEntry* SessionTable::find(char shortName) const {
  for (const SessionEntry& entry : sessions) {
    if (entry.shortName == shortName) return &entry;
  }
  return nullptr;
}

SessionTable parseSessionTable(std::string_view text, std::string_view fileName,
                               std::string_view baseDirectory) {
  SessionTable table;
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack a newline; the remaining text then becomes empty and the loop ends.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t first = line.find_first_not_of(" \t");
    // Skipped lines are still counted, so error messages give the true line number. A # starts a
    // comment only as the first non-blank character; later in a line it belongs to a word.
    if (first == std::string_view::npos || line[first] == '#') continue;
    SessionEntry entry;
    entry.line = lineNumber;
    if (std::string problem = parseLine(line, entry, table, baseDirectory); !problem.empty()) {
      table.errors.push_back(std::string(fileName) + ":" + std::to_string(lineNumber) + ": " +
                             problem);
      continue;
    }
    table.sessions.push_back(std::move(entry));
  }
  // Done after the loop so that the errors of every bad line are gathered, while a partly valid
  // table is not used.
  if (!table.errors.empty()) table.sessions.clear();
  return table;
}

// Tries the arguments in order and treats an empty one as unset. A relative xdgConfigHome is
// ignored and home is tried next. The flag is true only for a path named through talvorSessions,
// which makes a missing file an error in loadSessionTable.
std::optional<TableLocation> sessionTableLocation(const char* talvorSessions,
                                                  const char* xdgConfigHome, const char* home) {
  if (talvorSessions != nullptr && *talvorSessions != '\0')
    return TableLocation{talvorSessions, true};
  if (xdgConfigHome != nullptr && *xdgConfigHome == '/') {
    return TableLocation{std::string(xdgConfigHome) + "/talvor/sessions.conf", false};
  }
  if (home != nullptr && *home != '\0') {
    return TableLocation{std::string(home) + "/.config/talvor/sessions.conf", false};
  }
  return std::nullopt;
}

SessionTable defaultSessionTable() {
  SessionTable table;
  SessionEntry demo;
  demo.shortName = 'A';
  demo.longName = "DEMO";
  // Matches what parseLine would build from the same three words.
  demo.definition = "A DEMO demo:";
  table.sessions.push_back(demo);
  return table;
}

SessionTable loadSessionTable() {
  std::optional<TableLocation> location = sessionTableLocation(
      std::getenv("TALVOR_SESSIONS"), std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  if (!location) return defaultSessionTable();
  std::error_code ignored;
  // Opening a directory can succeed on POSIX systems and fail only when read, so it is caught
  // first. The error_code overload does not throw; if the check itself fails, the open below
  // reports the cause.
  if (std::filesystem::is_directory(location->path, ignored)) {
    SessionTable table;
    table.errors.push_back(location->path + ": cannot read the session table: it is a directory");
    return table;
  }
  std::ifstream file(location->path, std::ios::binary);
  if (!file) {
    // Saved at once, because later library calls may overwrite errno.
    int error = errno;
    // Only a missing file at a default place falls back to the demo. A missing file that was named
    // explicitly, or one that exists but cannot be opened, is an error.
    if (error == ENOENT && !location->explicitlyNamed) return defaultSessionTable();
    SessionTable table;
    table.errors.push_back(location->path +
                           ": cannot read the session table: " + std::strerror(error));
    return table;
  }
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) {
    SessionTable table;
    table.errors.push_back(location->path + ": cannot read the session table");
    return table;
  }
  std::string base;
  // A path without a slash leaves base empty, and resolvePath then returns relative paths
  // unchanged.
  if (std::size_t slash = location->path.rfind('/'); slash != std::string::npos) {
    base = location->path.substr(0, slash);
  }
  // A file that is empty or holds only comments gives no sessions and no errors, not the demo
  // table.
  return parseSessionTable(text.str(), location->path, base);
}

// Gives callers outside this file the same option rules as the table. It does not add the option
// to entry.definition, which parseLine builds.
std::string parseSessionOption(std::string_view option, SessionEntry& entry,
                               std::string_view baseDirectory) {
  return parseOption(option, entry, baseDirectory);
}

}  // namespace ehllapi
