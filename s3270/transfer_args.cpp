#include "s3270/transfer_args.h"

#include <strings.h>

#include <charconv>

namespace s3270 {

namespace {

using tn3270::HostSystem;
using tn3270::RecordFormat;
using tn3270::SpaceUnit;

// What was written, before the rules that join keywords are applied.
struct Written {
  TransferRequest request;
  std::optional<bool> crlf;  // Cr=, when given
  bool binary = false;
  bool hostFile = false, localFile = false;
  bool primarySpace = false, avblock = false;
};

struct Choice {
  const char* word;
  int value;
};

// The value's index among the words; nothing when it is none of them.
std::optional<int> choose(const std::string& value, std::initializer_list<Choice> choices) {
  for (const Choice& c : choices)
    if (strcasecmp(c.word, value.c_str()) == 0) return c.value;
  return std::nullopt;
}

std::optional<uint32_t> number(const std::string& value) {
  uint32_t n = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (value.empty() || error != std::errc() || end != value.data() + value.size()) return {};
  return n;
}

struct Keyword {
  const char* name;
  // Takes the value; false when it is not one the keyword takes.
  bool (*take)(Written& w, const std::string& value);
};

// Applies a choice's value through the setter; false when the value is none of the words.
template <typename Set>
bool chosen(const std::string& value, std::initializer_list<Choice> choices, Set set) {
  std::optional<int> c = choose(value, choices);
  if (c) set(*c);
  return c.has_value();
}

template <typename Set>
bool numbered(const std::string& value, Set set) {
  std::optional<uint32_t> n = number(value);
  if (n) set(*n);
  return n.has_value();
}

constexpr Keyword kKeywords[] = {
    {"Direction",
     [](Written& w, const std::string& v) {
       return chosen(v, {{"send", 1}, {"receive", 0}},
                     [&](int c) { w.request.options.upload = c == 1; });
     }},
    {"HostFile",
     [](Written& w, const std::string& v) {
       w.request.options.hostFile = v;
       w.hostFile = !v.empty();
       return true;
     }},
    {"LocalFile",
     [](Written& w, const std::string& v) {
       w.request.localFile = v;
       w.localFile = !v.empty();
       return true;
     }},
    // CICS takes its options as CMS does, after a parenthesis.
    {"Host",
     [](Written& w, const std::string& v) {
       return chosen(v, {{"tso", 0}, {"vm", 1}, {"cics", 1}}, [&](int c) {
         w.request.options.system = c == 0 ? HostSystem::Tso : HostSystem::Cms;
       });
     }},
    {"Mode",
     [](Written& w, const std::string& v) {
       return chosen(v, {{"ascii", 0}, {"binary", 1}}, [&](int c) { w.binary = c == 1; });
     }},
    {"Cr",
     [](Written& w, const std::string& v) {
       return chosen(v, {{"add", 1}, {"remove", 1}, {"keep", 0}}, [&](int c) { w.crlf = c == 1; });
     }},
    // Text is always translated through the session's code page.
    {"Remap",
     [](Written&, const std::string& v) {
       return choose(v, {{"yes", 1}, {"no", 0}}).has_value();
     }},
    {"Exist",
     [](Written& w, const std::string& v) {
       return chosen(v, {{"keep", 0}, {"replace", 1}, {"append", 2}},
                     [&](int c) { w.request.exist = static_cast<Existing>(c); });
     }},
    {"Recfm",
     [](Written& w, const std::string& v) {
       return chosen(v, {{"default", 0}, {"fixed", 1}, {"variable", 2}, {"undefined", 3}},
                     [&](int c) { w.request.options.recfm = static_cast<RecordFormat>(c); });
     }},
    {"Lrecl",
     [](Written& w, const std::string& v) {
       return numbered(v, [&](uint32_t n) { w.request.options.lrecl = n; });
     }},
    {"Blksize",
     [](Written& w, const std::string& v) {
       return numbered(v, [&](uint32_t n) { w.request.options.blksize = n; });
     }},
    {"Allocation",
     [](Written& w, const std::string& v) {
       return chosen(v, {{"default", 0}, {"tracks", 1}, {"cylinders", 2}, {"avblock", 3}},
                     [&](int c) { w.request.options.spaceUnit = static_cast<SpaceUnit>(c); });
     }},
    {"PrimarySpace",
     [](Written& w, const std::string& v) {
       return numbered(v, [&](uint32_t n) {
         w.request.options.primarySpace = n;
         w.primarySpace = n != 0;
       });
     }},
    {"SecondarySpace",
     [](Written& w, const std::string& v) {
       return numbered(v, [&](uint32_t n) { w.request.options.secondarySpace = n; });
     }},
    {"Avblock",
     [](Written& w, const std::string& v) {
       return numbered(v, [&](uint32_t n) {
         w.request.options.avblock = n;
         w.avblock = n != 0;
       });
     }},
    // The terminal's DFT buffer is the one its query reply gave the host.
    {"BufferSize", [](Written&, const std::string& v) { return number(v).has_value(); }},
};

}  // namespace

TransferArgs parseTransferArgs(const std::vector<std::string>& args) {
  Written w;
  for (const std::string& arg : args) {
    size_t equals = arg.find('=');
    if (equals == std::string::npos) return {{}, "Transfer(): missing value after '" + arg + "'"};
    std::string name = arg.substr(0, equals), value = arg.substr(equals + 1);
    // As in s3270, a keyword it does not know is passed over.
    for (const Keyword& k : kKeywords) {
      if (strcasecmp(k.name, name.c_str()) != 0) continue;
      if (!k.take(w, value)) return {{}, "Transfer(): Invalid option value: '" + value + "'"};
    }
  }
  if (!w.hostFile) return {{}, "Transfer(): Missing 'HostFile' option"};
  if (!w.localFile) return {{}, "Transfer(): Missing 'LocalFile' option"};
  tn3270::TransferOptions& o = w.request.options;
  if (w.binary && w.crlf.value_or(false))
    return {{}, "Transfer(): Invalid 'Cr' option for ASCII mode"};
  o.ascii = !w.binary;
  o.crlf = !w.binary && w.crlf.value_or(true);
  o.append = o.upload && w.request.exist == Existing::Append;
  if (o.spaceUnit != SpaceUnit::Default && !w.primarySpace)
    return {{}, "Transfer(): Missing or invalid 'PrimarySpace'"};
  if (o.spaceUnit == SpaceUnit::Avblock && !w.avblock)
    return {{}, "Transfer(): Missing or invalid 'Avblock'"};
  return {w.request, ""};
}

}  // namespace s3270
