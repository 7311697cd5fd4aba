#include "demohost/host_options.h"

#include <algorithm>
#include <charconv>

#include "demohost/lu_pool.h"

namespace demohost {
namespace {

bool parseNumber(const std::string& text, long max, long& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= 0 && value <= max;
}

// "host:port", "[v6]:port" or ":port".
bool parseListen(const std::string& text, ProgramOptions& o, std::string& error) {
  size_t colon = text.rfind(':');
  long port = 0;
  if (colon == std::string::npos || !parseNumber(text.substr(colon + 1), 65535, port)) {
    error = "--listen wants HOST:PORT with a port from 0 to 65535, not \"" + text + "\"";
    return false;
  }
  std::string host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  o.host = host.empty() ? "127.0.0.1" : host;
  o.port = uint16_t(port);
  return true;
}

// The logon panel's fields take 8 characters; a longer pair could never be typed.
bool parseLogonWord(const std::string& option, const std::string& text, std::string& into,
                    std::string& error) {
  bool printable =
      std::all_of(text.begin(), text.end(), [](unsigned char c) { return c > 0x20 && c != 0x7F; });
  if (text.empty() || text.size() > 8 || !printable) {
    error = option + " wants 1 to 8 characters without blanks";
    return false;
  }
  into = text;
  return true;
}

}  // namespace

const char* usageText() {
  return "Usage: talvor-host [OPTION]...\n"
         "A small TN3270 and TN3270E host with a demo application.\n"
         "\n"
         "  --listen HOST:PORT    where to listen (default 127.0.0.1:3270; port 0 picks a\n"
         "                        free port; the line \"listening on HOST:PORT\" says which)\n"
         "  --tls-cert FILE       serve TLS from the first byte with this certificate (PEM)\n"
         "  --tls-key FILE        and this private key (PEM); both or neither\n"
         "  --user NAME           the user id the logon panel accepts (default DEMO)\n"
         "  --password WORD       the password it accepts (default DEMO)\n"
         "  --lu NAME,...         the LU names handed out (default DEMOLU01 to DEMOLU32)\n"
         "  --delay MS            wait MS milliseconds before each reply (default 0)\n"
         "  --help                show this text\n"
         "\n"
         "Runs until it receives SIGINT, SIGTERM or SIGHUP.\n";
}

bool parseProgramOptions(const std::vector<std::string>& args, ProgramOptions& o,
                         std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help") {
      o.help = true;
      continue;
    }
    bool takesValue = arg == "--listen" || arg == "--tls-cert" || arg == "--tls-key" ||
                      arg == "--user" || arg == "--password" || arg == "--lu" || arg == "--delay";
    if (!takesValue) {
      error = "unknown option \"" + arg + "\"";
      return false;
    }
    if (i + 1 >= args.size()) {
      error = arg + " needs a value";
      return false;
    }
    const std::string& value = args[++i];
    if (arg == "--listen") {
      if (!parseListen(value, o, error)) return false;
    } else if (arg == "--tls-cert") {
      o.tlsCertificate = value;
    } else if (arg == "--tls-key") {
      o.tlsKey = value;
    } else if (arg == "--user") {
      if (!parseLogonWord("--user", value, o.config.logon.user, error)) return false;
    } else if (arg == "--password") {
      if (!parseLogonWord("--password", value, o.config.logon.password, error)) return false;
    } else if (arg == "--lu") {
      auto names = parseLuList(value, error);
      if (!names) {
        error = "--lu: " + error;
        return false;
      }
      o.config.luNames = *names;
    } else {
      long ms = 0;
      if (!parseNumber(value, 60000, ms)) {
        error = "--delay wants milliseconds from 0 to 60000, not \"" + value + "\"";
        return false;
      }
      o.config.delayMs = int(ms);
    }
  }
  if (o.tlsCertificate.empty() != o.tlsKey.empty()) {
    error = "--tls-cert and --tls-key go together";
    return false;
  }
  return true;
}

}  // namespace demohost
