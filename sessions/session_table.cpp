#include "sessions/session_table.h"

#include "recording/session_recorder.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sessions {
namespace {

std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    std::size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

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
  if (!target) return error;
  entry.demo = false;
  entry.target = *target;
  return "";
}

std::string resolvePath(std::string_view path, std::string_view baseDirectory) {
  if (path.starts_with("/") || baseDirectory.empty()) return std::string(path);
  std::string resolved(baseDirectory);
  if (!resolved.ends_with("/")) resolved += '/';
  return resolved + std::string(path);
}

// One option as written: NAME=VALUE, and the directory its relative paths start from.
struct OptionInput {
  std::string_view name;
  std::string_view value;
  std::string_view baseDirectory;

  std::string path() const { return resolvePath(value, baseDirectory); }
  // "NAME takes WHAT, not "VALUE"".
  std::string refusal(const std::string& what) const {
    return std::string(name) + " takes " + what + ", not \"" + std::string(value) + "\"";
  }
};

// yes or no into flag; an error message, or "" when it took the value.
std::string yesOrNo(const OptionInput& in, bool& flag) {
  if (in.value != "no" && in.value != "yes") return in.refusal("yes or no");
  flag = in.value == "yes";
  return "";
}

// A whole number of units from lowest to highest into number.
std::string numberFrom(const OptionInput& in, const char* units, int lowest, int highest,
                       int& number) {
  if (!parseNumber(in.value, number) || number < lowest || number > highest) {
    return in.refusal(std::string(units) + " from " + std::to_string(lowest) + " to " +
                      std::to_string(highest));
  }
  return "";
}

// A path, relative to the table's directory, into path.
std::string pathInto(const OptionInput& in, std::string& path) {
  path = in.path();
  return "";
}

// Seconds from 1 to 3600 into duration.
template <typename Duration>
std::string secondsInto(const OptionInput& in, Duration& duration) {
  int seconds = 0;
  std::string problem = numberFrom(in, "seconds", 1, 3600, seconds);
  if (problem.empty()) duration = std::chrono::seconds(seconds);
  return problem;
}

struct OptionRule {
  std::string_view name;
  // Sets the entry from the value; an error message, or "" when it took the value.
  std::string (*apply)(const OptionInput& in, SessionEntry& entry);
};

// The options of a session table line (and of talvor-term's command line).
constexpr OptionRule kOptions[] = {
    {"model",
     [](const OptionInput& in, SessionEntry& e) -> std::string {
       std::optional<tn3270::Model> model = tn3270::parseModel(in.value);
       if (!model) {
         return "unknown model \"" + std::string(in.value) +
                "\" (3278-2 ... 3279-5, optionally -E)";
       }
       e.options.model = *model;
       return "";
     }},
    {"codepage",
     [](const OptionInput& in, SessionEntry& e) -> std::string {
       e.options.codePage = tn3270::findCodePage(in.value);
       if (e.options.codePage == nullptr)
         return "unknown code page \"" + std::string(in.value) + "\"";
       return "";
     }},
    {"lu",
     [](const OptionInput& in, SessionEntry& e) -> std::string {
       const std::string_view v = in.value;
       if (v.front() == ',' || v.back() == ',' || v.find(",,") != std::string_view::npos)
         return "lu takes LU names separated by commas, not \"" + std::string(v) + "\"";
       e.options.lu = std::string(v);
       return "";
     }},
    {"tn3270e",
     [](const OptionInput& in, SessionEntry& e) { return yesOrNo(in, e.options.tn3270e); }},
    {"nop",
     [](const OptionInput& in, SessionEntry& e) { return secondsInto(in, e.options.nopInterval); }},
    {"dftsize",
     [](const OptionInput& in, SessionEntry& e) {
       int bytes = 0;
       std::string problem = numberFrom(in, "bytes", tn3270::dft::kSmallestBufferSize,
                                        tn3270::dft::kLargestBufferSize, bytes);
       if (problem.empty()) e.options.dftBufferSize = uint16_t(bytes);
       return problem;
     }},
    {"cafile",
     [](const OptionInput& in, SessionEntry& e) { return pathInto(in, e.options.tls.caFile); }},
    {"cadir",
     [](const OptionInput& in, SessionEntry& e) { return pathInto(in, e.options.tls.caDir); }},
    {"keypass", [](const OptionInput& in,
                   SessionEntry& e) { return pathInto(in, e.options.tls.keyPassFile); }},
    {"accept-hostname",
     [](const OptionInput& in, SessionEntry& e) {
       e.options.tls.acceptHostname = std::string(in.value);
       return std::string();
     }},
    {"starttls",
     [](const OptionInput& in, SessionEntry& e) -> std::string {
       if (in.value == "yes") {
         e.options.startTls = tn3270::StartTls::Accept;
       } else if (in.value == "require") {
         e.options.startTls = tn3270::StartTls::Require;
       } else if (in.value == "no") {
         e.options.startTls = tn3270::StartTls::Refuse;
       } else {
         return in.refusal("yes, require or no");
       }
       return "";
     }},
    {"tls-min",
     [](const OptionInput& in, SessionEntry& e) -> std::string {
       if (in.value != "1.2" && in.value != "1.3") return in.refusal("1.2 or 1.3");
       e.options.tls.tls13Only = in.value == "1.3";
       return "";
     }},
    {"cert",
     [](const OptionInput& in, SessionEntry& e) { return pathInto(in, e.options.tls.certFile); }},
    {"key",
     [](const OptionInput& in, SessionEntry& e) { return pathInto(in, e.options.tls.keyFile); }},
    {"verify",
     [](const OptionInput& in, SessionEntry& e) { return yesOrNo(in, e.options.tls.verify); }},
    {"timeout", [](const OptionInput& in,
                   SessionEntry& e) { return secondsInto(in, e.options.connectTimeout); }},
    {"share", [](const OptionInput& in, SessionEntry& e) { return yesOrNo(in, e.share); }},
    {"trace",
     [](const OptionInput& in, SessionEntry& e) { return pathInto(in, e.options.traceFile); }},
    {"record",
     [](const OptionInput& in, SessionEntry& e) {
       e.options.openRecorder = &recording::openSessionRecording;
       return pathInto(in, e.options.recordFile);
     }},
    {"proxy",
     [](const OptionInput& in, SessionEntry& e) {
       std::string error;
       e.options.proxy = tn3270::parseProxy(in.value, &error);
       return e.options.proxy ? std::string() : error;
     }},
    {"tracesize",
     [](const OptionInput& in, SessionEntry& e) {
       int megabytes = 0;
       std::string problem = numberFrom(in, "megabytes", 1, 4096, megabytes);
       if (problem.empty()) e.options.traceMaxBytes = std::uint64_t(megabytes) << 20;
       return problem;
     }},
};

std::string parseOption(std::string_view option, SessionEntry& entry,
                        std::string_view baseDirectory) {
  std::size_t equals = option.find('=');
  if (equals == std::string_view::npos || equals == 0 || equals + 1 == option.size()) {
    return "option \"" + std::string(option) + "\" is not NAME=VALUE";
  }
  const OptionInput in{option.substr(0, equals), option.substr(equals + 1), baseDirectory};
  for (const OptionRule& rule : kOptions) {
    if (rule.name == in.name) return rule.apply(in, entry);
  }
  return "unknown option \"" + std::string(in.name) + "\"";
}

std::string parseLine(std::string_view line, SessionEntry& entry, const SessionTable& table,
                      std::string_view baseDirectory) {
  std::vector<std::string_view> words = splitWords(line);
  if (words.size() < 3) return "expected SHORT LONG WHERE [OPTIONS]";
  std::string_view shortName = words[0];
  if (shortName.size() != 1 || shortName[0] < 'A' || shortName[0] > 'Z') {
    return "short name \"" + std::string(shortName) + "\" is not a letter A to Z";
  }
  entry.shortName = shortName[0];
  if (table.find(entry.shortName) != nullptr) {
    return std::string("session ") + entry.shortName + " is defined twice";
  }
  if (words[1].size() > 8)
    return "long name \"" + std::string(words[1]) + "\" is longer than 8 characters";
  entry.longName = std::string(words[1]);
  if (std::string problem = parseWhere(words[2], entry); !problem.empty()) return problem;
  for (std::size_t i = 3; i < words.size(); ++i) {
    if (std::string problem = parseOption(words[i], entry, baseDirectory); !problem.empty()) {
      return problem;
    }
  }
  for (std::string_view word : words) {
    if (!entry.definition.empty()) entry.definition += ' ';
    entry.definition += word;
  }
  entry.directory = std::string(baseDirectory);
  return "";
}

}  // namespace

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
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t first = line.find_first_not_of(" \t");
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
  if (!table.errors.empty()) table.sessions.clear();
  return table;
}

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
  demo.definition = "A DEMO demo:";
  table.sessions.push_back(demo);
  return table;
}

SessionTable loadSessionTable() {
  std::optional<TableLocation> location = sessionTableLocation(
      std::getenv("TALVOR_SESSIONS"), std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  if (!location) return defaultSessionTable();
  std::error_code ignored;
  if (std::filesystem::is_directory(location->path, ignored)) {
    SessionTable table;
    table.errors.push_back(location->path + ": cannot read the session table: it is a directory");
    return table;
  }
  std::ifstream file(location->path, std::ios::binary);
  if (!file) {
    int error = errno;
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
  if (std::size_t slash = location->path.rfind('/'); slash != std::string::npos) {
    base = location->path.substr(0, slash);
  }
  return parseSessionTable(text.str(), location->path, base);
}

std::string parseSessionOption(std::string_view option, SessionEntry& entry,
                               std::string_view baseDirectory) {
  return parseOption(option, entry, baseDirectory);
}

std::vector<std::string_view> sessionOptionNames() {
  std::vector<std::string_view> names;
  for (const OptionRule& rule : kOptions) names.push_back(rule.name);
  return names;
}

}  // namespace sessions
