#include "s3270/s3270_options.h"

#include <strings.h>

#include <cstdlib>
#include <utility>

#include "s3270/host_name.h"
#include "s3270/xrm_resources.h"
#include "sessions/session_table.h"

namespace s3270 {

namespace {

// "2" to "5" as s3270 takes them (a colour model), or a full name such as 3278-2 or 3279-4-E.
std::optional<tn3270::Model> modelNamed(const std::string& text) {
  if (text.size() == 1 && text[0] >= '2' && text[0] <= '5')
    return tn3270::Model{true, static_cast<uint8_t>(text[0] - '0'), true};
  std::optional<tn3270::Model> model = tn3270::parseModel(text);
  // s3270's models always have the extended data stream, named or not.
  if (model) model->extended = true;
  return model;
}

// What an option's value is: none (a switch, which a resource sets with a Boolean), any text,
// or a whole number.
enum class Takes { Switch, Text, Number };

// The options being built, with a scratch session table entry for the session's options.
struct Building {
  Options options;
  sessions::SessionEntry entry;
};

// Applies one session table option; an error line, or "" when it took the value.
std::string sessionOption(Building& b, const char* option, const std::string& name,
                          const std::string& value) {
  std::string problem = sessions::parseSessionOption(std::string(name) + "=" + value, b.entry, "");
  return problem.empty() ? "" : std::string(option) + ": " + problem;
}

std::string codePage(Building& b, const char* option, const std::string& name) {
  if (tn3270::findCodePage(name) == nullptr) return "Cannot find code page \"" + name + "\"";
  return sessionOption(b, option, "codepage", name);
}

struct OptionRow {
  const char* option;    // nullptr: a resource only
  const char* resource;  // nullptr: an option only
  Takes takes;
  // Sets the value (a switch's is "true" or "false"); an error line, or "" when it took it.
  std::string (*apply)(Building& b, const std::string& value);
};

// s3270's proxy types and the engine's schemes for them: SOCKS4 is SOCKS4a given an address,
// and the engine's SOCKS5 hands the proxy the host name, as socks5d does.
const char* proxyScheme(const std::string& type) {
  constexpr std::pair<const char*, const char*> kTypes[] = {
      {"http", "http"},     {"socks4", "socks4a"}, {"socks4a", "socks4a"},
      {"socks5", "socks5"}, {"socks5d", "socks5"},
  };
  for (const auto& [name, scheme] : kTypes)
    if (type == name) return scheme;
  return nullptr;
}

bool on(const std::string& value) {
  return value == "true";
}

// Every option and resource talvor-s3270 knows. Resources match without regard to case.
constexpr OptionRow kOptions[] = {
    {"-model", "model", Takes::Text,
     [](Building& b, const std::string& v) -> std::string {
       std::optional<tn3270::Model> model = modelNamed(v);
       if (!model) return "Invalid model number: " + v;
       b.options.model = *model;
       return "";
     }},
    {"-port", "port", Takes::Text,
     [](Building& b, const std::string& v) -> std::string {
       std::optional<uint16_t> port = parsePort(v);
       if (!port) return "Invalid port: " + v;
       b.options.port = *port;
       return "";
     }},
    {"-codepage", "codePage", Takes::Text,
     [](Building& b, const std::string& v) { return codePage(b, "-codepage", v); }},
    // The code page's older name, which s3270 still takes.
    {"-charset", "charset", Takes::Text,
     [](Building& b, const std::string& v) { return codePage(b, "-charset", v); }},
    {"-connecttimeout", "connectTimeout", Takes::Number,
     [](Building& b, const std::string& v) {
       return sessionOption(b, "-connecttimeout", "timeout", v);
     }},
    {"-noverifycert", nullptr, Takes::Switch,
     [](Building& b, const std::string& v) {
       return sessionOption(b, "-noverifycert", "verify", on(v) ? "no" : "yes");
     }},
    {"-verifycert", nullptr, Takes::Switch,
     [](Building& b, const std::string& v) {
       return sessionOption(b, "-verifycert", "verify", on(v) ? "yes" : "no");
     }},
    {nullptr, "verifyHostCert", Takes::Switch,
     [](Building& b, const std::string& v) {
       return sessionOption(b, "verifyHostCert", "verify", on(v) ? "yes" : "no");
     }},
    {"-accepthostname", "acceptHostname", Takes::Text,
     [](Building& b, const std::string& v) {
       std::string name = v.starts_with("DNS:") ? v.substr(4) : v;
       return sessionOption(b, "-accepthostname", "accept-hostname", name);
     }},
    {"-cafile", "caFile", Takes::Text,
     [](Building& b, const std::string& v) { return sessionOption(b, "-cafile", "cafile", v); }},
    {"-cadir", "caDir", Takes::Text,
     [](Building& b, const std::string& v) { return sessionOption(b, "-cadir", "cadir", v); }},
    {"-certfile", "certFile", Takes::Text,
     [](Building& b, const std::string& v) { return sessionOption(b, "-certfile", "cert", v); }},
    {"-keyfile", "keyFile", Takes::Text,
     [](Building& b, const std::string& v) { return sessionOption(b, "-keyfile", "key", v); }},
    // file:NAME names a file holding the key's passphrase, string:TEXT gives it; the value is
    // never shown.
    {"-keypasswd", "keyPasswd", Takes::Text,
     [](Building& b, const std::string& v) -> std::string {
       if (v.starts_with("file:")) return sessionOption(b, "-keypasswd", "keypass", v.substr(5));
       if (!v.starts_with("string:")) return "-keypasswd: expected file:NAME or string:TEXT";
       b.entry.options.tls.keyPass = v.substr(7);
       return "";
     }},
    // s3270 writes TYPE:HOST:PORT where a session table writes SCHEME://HOST:PORT.
    {"-proxy", "proxy", Takes::Text,
     [](Building& b, const std::string& v) -> std::string {
       size_t colon = v.find(':');
       if (colon == std::string::npos) return "-proxy: expected TYPE:HOST:PORT, not \"" + v + "\"";
       const char* scheme = proxyScheme(v.substr(0, colon));
       if (scheme == nullptr) return "Invalid proxy type '" + v.substr(0, colon) + "'";
       return sessionOption(b, "-proxy", "proxy", scheme + ("://" + v.substr(colon + 1)));
     }},
    {"-trace", "trace", Takes::Switch,
     [](Building& b, const std::string& v) {
       b.options.trace = on(v);
       return std::string();
     }},
    {"-tracefile", "traceFile", Takes::Text,
     [](Building& b, const std::string& v) {
       b.options.traceFile = v;
       return std::string();
     }},
    {"-utf8", "utf8", Takes::Switch,
     [](Building& b, const std::string& v) {
       b.options.utf8 = on(v);
       return std::string();
     }},
    {"-loginmacro", "loginMacro", Takes::Text,
     [](Building& b, const std::string& v) {
       b.options.loginMacro = v;
       return std::string();
     }},
    {"-scriptport", "scriptPort", Takes::Text,
     [](Building& b, const std::string& v) -> std::string {
       b.options.scriptPort = parseScriptPort(v);
       if (!b.options.scriptPort) return "Invalid script port value '" + v + "'";
       return "";
     }},
    {"-scriptportonce", "scriptPortOnce", Takes::Switch,
     [](Building& b, const std::string& v) {
       b.options.scriptPortOnce = on(v);
       return std::string();
     }},
    {"-socket", "socket", Takes::Switch,
     [](Building& b, const std::string& v) {
       b.options.socket = on(v);
       return std::string();
     }},
    // Scripts on standard input are what talvor-s3270 always reads.
    {"-script", nullptr, Takes::Switch,
     [](Building&, const std::string&) { return std::string(); }},
    {nullptr, "numericLock", Takes::Switch,
     [](Building& b, const std::string& v) {
       b.entry.options.numericLock = on(v);
       return std::string();
     }},
    // The keyboard unlocks when the host says so; there is no delay to turn off.
    {nullptr, "unlockDelay", Takes::Switch,
     [](Building&, const std::string&) { return std::string(); }},
    {nullptr, "unlockDelayMs", Takes::Number,
     [](Building&, const std::string&) { return std::string(); }},
};

bool wholeNumber(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  std::strtol(text.c_str(), &end, 10);
  return *end == '\0';
}

// One -xrm line: a resource this table knows is applied; one it does not know, or with a
// value of the wrong kind, is reported and left alone, as in s3270.
std::string applyResource(Building& b, const std::string& text) {
  std::string warning;
  std::optional<Resource> resource = parseResource(text, &warning);
  if (!resource) {
    b.options.warnings.push_back(warning);
    return "";
  }
  for (const OptionRow& row : kOptions) {
    if (row.resource == nullptr || strcasecmp(row.resource, resource->name.c_str()) != 0) continue;
    std::string value = resource->value;
    if (row.takes == Takes::Switch) {
      std::optional<bool> flag = resourceBoolean(value);
      if (!flag) {
        b.options.warnings.push_back("Warning: -xrm value must be true or false");
        return "";
      }
      value = *flag ? "true" : "false";
    } else if (row.takes == Takes::Number && !wholeNumber(value)) {
      b.options.warnings.push_back("Warning: -xrm: Invalid Integer value: " + value);
      return "";
    }
    return row.apply(b, value);
  }
  b.options.warnings.push_back("Warning: -xrm: Unknown resource name: " + resource->name);
  return "";
}

}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args,
                                    const std::string& program, std::vector<std::string>* errors) {
  Building b;
  b.entry.options = b.options.session;
  // s3270 types any character into a numeric field unless its numericLock resource is set.
  b.entry.options.numericLock = false;
  auto usage = [&](std::string first) {
    errors->push_back(std::move(first));
    errors->push_back("Usage: " + program + " [options] [prefix:][LUname@]hostname[:port]");
    errors->push_back("Use --help for the list of options");
    return std::nullopt;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const OptionRow* found = nullptr;
    for (const OptionRow& row : kOptions)
      if (row.option != nullptr && arg == row.option) found = &row;
    bool isXrm = arg == "-xrm";
    if (isXrm || (found != nullptr && found->takes != Takes::Switch)) {
      if (i + 1 >= args.size()) {
        errors->push_back("Missing value for '" + arg + "'");
        return std::nullopt;
      }
      const std::string& value = args[++i];
      std::string problem = isXrm ? applyResource(b, value) : found->apply(b, value);
      if (!problem.empty()) {
        errors->push_back(problem);
        return std::nullopt;
      }
    } else if (found != nullptr) {
      found->apply(b, "true");
    } else if (!arg.empty() && arg[0] == '-') {
      return usage("Unknown or incomplete option: " + arg);
    } else if (b.options.host) {
      return usage("Extra argument: " + arg);
    } else {
      b.options.host = arg;
    }
  }
  b.options.session = b.entry.options;
  b.options.session.model = b.options.model;
  return b.options;
}

}  // namespace s3270
