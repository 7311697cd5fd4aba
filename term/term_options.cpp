#include "term/term_options.h"

#include <cctype>
#include <optional>

#include "sessions/session_table.h"

namespace term {

bool parseTermOptions(const std::vector<std::string>& args, TermOptions& options,
                      std::string& error) {
  bool haveTarget = false;
  bool sessionOptions = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return true;
    }
    if (arg == "--version") {
      options.version = true;
      return true;
    }
    if (arg == "-r") {
      options.readOnly = true;
      continue;
    }
    if (arg == "--reconnect") {
      options.reconnect = true;
      continue;
    }
    if (arg.starts_with("--")) {
      std::string name = arg.substr(2);
      std::string value;
      if (size_t equals = name.find('='); equals != std::string::npos) {
        value = name.substr(equals + 1);
        name.resize(equals);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        error = arg + " wants a value";
        return false;
      }
      if (value.empty()) {
        error = "--" + name + " wants a value";
        return false;
      }
      // share= chooses where a table's session lives; a command line's session is this
      // terminal's own.
      if (name == "share") {
        error = "--share belongs in the session table";
        return false;
      }
      sessions::SessionEntry entry;
      entry.options = options.session;
      std::string problem = sessions::parseSessionOption(name + "=" + value, entry, "");
      options.session = entry.options;
      if (!problem.empty()) {
        error = "--" + name + ": " + problem;
        return false;
      }
      sessionOptions = true;
      continue;
    }
    if (arg.starts_with("-")) {
      error = "unknown option \"" + arg + "\"";
      return false;
    }
    if (haveTarget) {
      error = "one session only, not also \"" + arg + "\"";
      return false;
    }
    haveTarget = true;
    options.where = arg;
    // A session's letter in either case, as EHLLAPI takes it.
    if (arg.size() == 1 && ((arg[0] >= 'A' && arg[0] <= 'Z') || (arg[0] >= 'a' && arg[0] <= 'z'))) {
      options.shared = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[0])));
      continue;
    }
    std::optional<tn3270::Target> target = tn3270::parseTarget(arg, &error);
    if (!target) return false;
    options.target = *target;
  }
  if (!haveTarget) {
    error = "no session given (a session letter A to Z, tn3270://HOST:PORT or tn3270s://HOST:PORT)";
    return false;
  }
  if (options.shared != 0 && sessionOptions) {
    error = std::string("session ") + options.shared +
            " takes its options from the session table, not from the command line";
    return false;
  }
  if (options.shared == 0 && options.readOnly) {
    error = "-r is for a session of the table, which the agent holds";
    return false;
  }
  return true;
}

namespace {

// "  --NAME VALUE ..." and every option of the session table but share=, as --NAME, in lines
// of at most 79 columns.
std::string sessionOptionsHelp() {
  std::string text =
      "  --NAME VALUE     any option of a session table line, as the table writes\n"
      "                   NAME=VALUE:";
  const std::string indent = "\n                  ";
  size_t column = text.size() - text.rfind('\n') - 1;
  for (std::string_view name : sessions::sessionOptionNames()) {
    if (name == "share") continue;
    std::string word = " --" + std::string(name);
    if (column + word.size() > 79) {
      text += indent;
      column = indent.size() - 1;
    }
    text += word;
    column += word.size();
  }
  return text + "\n";
}

std::string usageText() {
  return "usage: talvor-term [-r] [--reconnect] SESSION\n"
         "       talvor-term [OPTIONS] tn3270://HOST[:PORT] | tn3270s://HOST[:PORT]\n"
         "A 3270 terminal on session SESSION (A to Z) of the session table, which the\n"
         "session agent holds (it opens the session when it does not), or on a host\n"
         "session of its own.\n"
         "  -r               watch only: no key is sent\n"
         "  --reconnect      after the host closes the connection, open the session\n"
         "                   again on its own (every 5 seconds, 12 tries)\n"
         "  --model M        3278-2 ... 3279-5, optionally -E (default 3279-2-E)\n"
         "  --codepage P     host code page (default 037)\n"
         "  --lu NAME        the LU to ask for\n"
         "  --cafile FILE    trusted CA certificates for tn3270s (PEM)\n"
         "  --verify no      do not check the host's certificate\n" +
         sessionOptionsHelp() +
         "  --help           show this text\n"
         "  --version        show the version\n"
         "Keys: Ctrl-a ? shows them all; Ctrl-a q quits (a shared session runs on),\n"
         "Ctrl-a x closes the session.\n";
}

}  // namespace

const char* termUsage() {
  static const std::string text = usageText();
  return text.c_str();
}

}  // namespace term
