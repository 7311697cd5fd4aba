#include "demohost/host_options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "demohost/lu_pool.h"

namespace demohost {
namespace {

// The number must fill the whole text: "80x" stops at the x and fails, and an overflow shows in
// ec. "-1" does parse and is refused by the range test, so value may be changed even when the
// result is false.
bool parseNumber(const std::string& text, long max, long& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= 0 && value <= max;
}

// "host:port", "[v6]:port" or ":port".
bool parseListen(const std::string& text, ProgramOptions& o, std::string& error) {
  // Searching from the right splits "[::1]:3270" into "[::1]" and "3270", although the address has
  // colons of its own; the brackets come off below.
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
  // The unsigned char matters: where char is signed, a byte such as 0xE9 would be negative and
  // fail the test against 0x20.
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
         "  --listen=HOST:PORT    where to listen (default 127.0.0.1:3270; port 0 picks a\n"
         "                        free port; the line \"listening on HOST:PORT\" says which)\n"
         "  --tls-cert=FILE       serve TLS from the first byte with this certificate (PEM)\n"
         "  --tls-key=FILE        and this private key (PEM); both or neither\n"
         "  --starttls            with them, keep the port plain and offer START_TLS instead\n"
         "  --user=NAME           the user id the logon panel accepts (default DEMO)\n"
         "  --password=WORD       the password it accepts (default DEMO)\n"
         "  --codepage=PAGE       the host code page (default 037); on the Japanese,\n"
         "                        Chinese and Korean pages 930, 939, 1390, 1399, 935, 1388,\n"
         "                        937, 933 and 1364 the panels greet in that language\n"
         "  --lu=NAME,...         the LU names handed out (default one for each session:\n"
         "                        DEMOLU01 to DEMOLU99, DEMOL100 to DEMOL999, DEMO1000...)\n"
         "  --max-sessions=N      serve at most N sessions at once (default 10000; no more\n"
         "                        than the open-file limit allows)\n"
         "  --delay=MS            wait MS milliseconds before each reply (default 0)\n"
         "  --idle=MINUTES        close a session after MINUTES without input (default 15;\n"
         "                        fractions such as 0.5 are allowed)\n"
         "  --record=FILE         relay each client to --upstream and record the session in\n"
         "                        FILE (the n-th client's in FILE-n); the demo application\n"
         "                        is not served\n"
         "  --upstream=URL        the host to relay to: tn3270://HOST:PORT or\n"
         "                        tn3270s://HOST:PORT\n"
         "  --upstream-cafile=FILE  trusted CA certificates for a tn3270s:// host (PEM)\n"
         "  --upstream-verify=no  do not check the tn3270s:// host's certificate\n"
         "  --upstream-cert=FILE  a client certificate for it (PEM), and\n"
         "  --upstream-key=FILE   its private key (default: in the certificate's file)\n"
         "  --record-secrets      record what is typed into non-display fields (passwords)\n"
         "                        as typed instead of masking it\n"
         "  --replay=FILE         serve this recording instead of the demo application;\n"
         "                        given again, several (the terminal's LU name or its\n"
         "                        first input picks one)\n"
         "  --strict              with --replay, the terminal's records must be the\n"
         "                        recorded bytes exactly\n"
         "  --pace=recorded       with --replay, wait as long as the recording did before\n"
         "                        each host record (default: none, at once)\n"
         "  --check=FILE          check a recording, show its screens, and exit\n"
         "  -h, --help            show this text\n"
         "      --version         show the version\n"
         "\n"
         "Runs until it receives SIGINT, SIGTERM or SIGHUP. See talvor-host(1).\n";
}

namespace {

enum OptionId {
  kListen = 256,
  kTlsCert,
  kTlsKey,
  kStartTls,
  kUser,
  kPassword,
  kLu,
  kDelay,
  kIdle,
  kMaxSessions,
  kRecord,
  kUpstream,
  kUpstreamCaFile,
  kUpstreamVerify,
  kUpstreamCert,
  kUpstreamKey,
  kRecordSecrets,
  kReplay,
  kStrict,
  kPace,
  kCheck,
  kCodePage,
  kVersion
};

constexpr option kLongOptions[] = {
    {"listen", required_argument, nullptr, kListen},
    {"tls-cert", required_argument, nullptr, kTlsCert},
    {"tls-key", required_argument, nullptr, kTlsKey},
    {"starttls", no_argument, nullptr, kStartTls},
    {"user", required_argument, nullptr, kUser},
    {"password", required_argument, nullptr, kPassword},
    {"lu", required_argument, nullptr, kLu},
    {"delay", required_argument, nullptr, kDelay},
    {"idle", required_argument, nullptr, kIdle},
    {"max-sessions", required_argument, nullptr, kMaxSessions},
    {"record", required_argument, nullptr, kRecord},
    {"upstream", required_argument, nullptr, kUpstream},
    {"upstream-cafile", required_argument, nullptr, kUpstreamCaFile},
    {"upstream-verify", required_argument, nullptr, kUpstreamVerify},
    {"upstream-cert", required_argument, nullptr, kUpstreamCert},
    {"upstream-key", required_argument, nullptr, kUpstreamKey},
    {"record-secrets", no_argument, nullptr, kRecordSecrets},
    {"replay", required_argument, nullptr, kReplay},
    {"strict", no_argument, nullptr, kStrict},
    {"pace", required_argument, nullptr, kPace},
    {"check", required_argument, nullptr, kCheck},
    {"codepage", required_argument, nullptr, kCodePage},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

std::string nameOf(int id) {
  for (const option& o : kLongOptions)
    if (o.val == id && o.name != nullptr) return std::string("--") + o.name;
  return "?";
}

// Beyond what any open-file limit lets one process hold.
constexpr long kMostSessions = 1000000;

// A day is the longest; a hundredth of a minute the shortest, so that a test can see it pass.
bool parseMinutes(const std::string& text, int64_t& ms) {
  double minutes = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), minutes);
  // The range test is written as a negation so that "nan", which from_chars accepts, is refused
  // too: every comparison with it is false.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      !(minutes >= 0.01 && minutes <= 1440))
    return false;
  // 0.5 gives 30000 and 0.01 gives 600. ms is written on success only, so a refused value leaves
  // the old limit in place.
  ms = std::llround(minutes * 60000);
  return true;
}

bool takeValue(int id, const std::string& value, ProgramOptions& o, std::string& error) {
  switch (id) {
    case kListen:
      return parseListen(value, o, error);
    case kTlsCert:
      o.tlsCertificate = value;
      return true;
    case kTlsKey:
      o.tlsKey = value;
      return true;
    case kCodePage:
      o.config.logon.codePage = tn3270::findCodePage(value);
      if (o.config.logon.codePage == nullptr) {
        error = "--codepage wants a host code page such as 037, 1140 or 930, not \"" + value + "\"";
        return false;
      }
      return true;
    case kUser:
      return parseLogonWord("--user", value, o.config.logon.user, error);
    case kPassword:
      return parseLogonWord("--password", value, o.config.logon.password, error);
    case kLu: {
      auto names = parseLuList(value, error);
      if (!names) {
        error = "--lu: " + error;
        return false;
      }
      o.config.luNames = *names;
      return true;
    }
    case kDelay: {
      long ms = 0;
      if (!parseNumber(value, 60000, ms)) {
        error = "--delay wants milliseconds from 0 to 60000, not \"" + value + "\"";
        return false;
      }
      o.config.delayMs = int(ms);
      return true;
    }
    case kIdle:
      if (!parseMinutes(value, o.config.idleMs)) {
        error = "--idle wants minutes from 0.01 to 1440, not \"" + value + "\"";
        return false;
      }
      return true;
    case kMaxSessions: {
      long count = 0;
      if (!parseNumber(value, kMostSessions, count) || count == 0) {
        error = "--max-sessions wants a number from 1 to " + std::to_string(kMostSessions) +
                ", not \"" + value + "\"";
        return false;
      }
      o.config.maxSessions = size_t(count);
      return true;
    }
    case kRecord:
      o.recordFile = value;
      return true;
    case kUpstream: {
      std::optional<tn3270::Target> target = tn3270::parseTarget(value, &error);
      if (!target) {
        error = "--upstream: " + error;
        return false;
      }
      o.upstream = *target;
      return true;
    }
    case kUpstreamCaFile:
      o.upstreamTls.caFile = value;
      return true;
    case kUpstreamVerify:
      if (value != "yes" && value != "no") {
        error = "--upstream-verify wants yes or no, not \"" + value + "\"";
        return false;
      }
      o.upstreamTls.verify = value == "yes";
      return true;
    case kUpstreamCert:
      o.upstreamTls.certFile = value;
      return true;
    case kUpstreamKey:
      o.upstreamTls.keyFile = value;
      return true;
    case kReplay:
      o.replay.push_back(value);
      return true;
    case kPace:
      if (value != "recorded" && value != "none") {
        error = "--pace wants recorded or none, not \"" + value + "\"";
        return false;
      }
      o.paceRecorded = value == "recorded";
      return true;
    case kCheck:
      o.check = value;
      return true;
  }
  return false;
}

}  // namespace

bool parseProgramOptions(const std::vector<std::string>& args, ProgramOptions& o,
                         std::string& error) {
  // getopt_long works on a writable argv of its own; its global state is reset first.
  std::vector<std::string> words;
  words.reserve(args.size() + 1);
  words.emplace_back("talvor-host");
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int argc = int(words.size());
  optind = 0;
  opterr = 0;
  std::vector<std::string> upstreamGiven;  // the options that only a relay takes
  for (;;) {
    // "+": options end at the first other argument, which is then refused.
    int id = getopt_long(argc, argv.data(), "+:h", kLongOptions, nullptr);
    if (id == -1) break;
    std::string given = words[size_t(optind - 1)];
    given = given.substr(0, given.find('='));
    if (id == '?') {
      bool isLong = given.starts_with("--");
      error = "unknown option \"" + (isLong ? given : "-" + std::string(1, char(optopt))) + "\"";
      return false;
    }
    if (id == ':') {
      error = given + " needs a value";
      return false;
    }
    if (id == 'h') {
      o.help = true;
    } else if (id == kVersion) {
      o.version = true;
    } else if (id == kStartTls) {
      o.startTls = true;
    } else if (id == kRecordSecrets) {
      o.recordSecrets = true;
      upstreamGiven.push_back(nameOf(id));
    } else if (id == kStrict) {
      o.strict = true;
    } else if (!takeValue(id, optarg, o, error)) {
      return false;
    } else if (id == kUpstream || (id >= kUpstreamCaFile && id <= kUpstreamKey)) {
      upstreamGiven.push_back(nameOf(id));
    }
  }
  if (optind < argc) {
    error = "unexpected argument \"" + words[size_t(optind)] + "\"";
    return false;
  }
  if (o.tlsCertificate.empty() != o.tlsKey.empty()) {
    error = "--tls-cert and --tls-key go together";
    return false;
  }
  if ((o.strict || o.paceRecorded) && o.replay.empty()) {
    error = std::string(o.strict ? "--strict" : "--pace") + " goes with --replay";
    return false;
  }
  if (!o.recordFile.empty() && !o.replay.empty()) {
    error = "--record and --replay do not go together";
    return false;
  }
  if (o.startTls && !o.replay.empty()) {
    error = "--replay serves TLS with --tls-cert and --tls-key alone, not --starttls";
    return false;
  }
  if (o.startTls && o.tlsCertificate.empty()) {
    error = "--starttls needs --tls-cert and --tls-key";
    return false;
  }
  if (o.recordFile.empty() && !upstreamGiven.empty()) {
    error = upstreamGiven.front() + " needs --record";
    return false;
  }
  if (!o.recordFile.empty() && o.upstream.host.empty()) {
    error = "--record needs --upstream, the host to relay to";
    return false;
  }
  if (!o.recordFile.empty() && o.startTls) {
    error = "--starttls does not go with --record (a relay cannot see into TLS it did not end)";
    return false;
  }
  return true;
}

bool namesPassword(const std::string& arg) {
  // "--pass=X" is compared as "--pass". The length test then keeps out "", "-" and "--", which are
  // also beginnings of "--password".
  std::string name = arg.substr(0, arg.find('='));
  // "--pas" is the shortest form getopt_long takes ("--pa" could be --pace too); the shorter
  // ambiguous ones are refused, but hidden all the same.
  return name.size() >= 3 && std::string_view("--password").starts_with(name);
}

}  // namespace demohost
