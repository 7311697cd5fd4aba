#include "demohost/demo_application.h"
#include "demohost/dbcs_greeting.h"
#include "demohost/dbcs_text.h"

#include <algorithm>
#include <cstdio>

#include "demohost/ds_codes.h"
#include "demohost/upper_case.h"

namespace demohost {
namespace {

// Input field ids.
constexpr int kLogonUser = 1;
constexpr int kLogonPassword = 2;
constexpr int kCommandLine = 10;
constexpr int kFullName = 20;
constexpr int kDepartment = 21;
constexpr int kExtension = 22;
constexpr int kProfilePassword = 23;

constexpr size_t kMaxCommandText = 255;

std::string trim(std::string_view s) {
  size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(' ');
  return std::string(s.substr(first, last - first + 1));
}

bool allDigits(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Compares every byte, so that the time taken does not tell how much of a guess was right.
bool sameSecret(const std::string& a, const std::string& b) {
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (size_t i = 0; i < a.size(); ++i) diff |= uint8_t(a[i] ^ (i < b.size() ? b[i] : 0));
  return diff == 0;
}

PanelField label(uint16_t row, uint16_t column, std::string text) {
  PanelField f;
  f.row = row;
  f.column = column;
  f.text = std::move(text);
  return f;
}

PanelField entry(uint16_t row, uint16_t column, uint16_t length, int id, std::string value = {}) {
  PanelField f;
  f.row = row;
  f.column = column;
  f.input = true;
  f.length = length;
  f.id = id;
  f.text = std::move(value);
  f.colour = Colour::Green;
  f.highlight = Highlight::Underscore;
  return f;
}

// Messages carry an id whose last letter gives the severity: I, W or E.
Colour messageColour(const std::string& line) {
  if (line.size() > 8 && line.starts_with("DEMO") && line[8] == ' ') {
    if (line[7] == 'E') return Colour::Red;
    if (line[7] == 'W') return Colour::Yellow;
  }
  return Colour::Default;
}

uint16_t dataAddress(const PanelField& f, const Display& d) {
  return uint16_t(size_t(f.row) * d.columns + f.column + 1);
}

// Title line, rule and the two bottom lines every panel has.
void frame(Panel& p, const Display& d, std::string title, std::string right, std::string message,
           std::string keys) {
  PanelField t = label(0, 0, std::move(title));
  t.intensity = Intensity::Bright;
  t.colour = Colour::Turquoise;
  t.accent = Accent{0, 6, Colour::Yellow};
  p.fields.push_back(t);
  uint16_t rightColumn = uint16_t(d.columns - 2 - right.size());
  PanelField r = label(0, rightColumn, std::move(right));
  r.colour = Colour::Turquoise;
  p.fields.push_back(r);
  PanelField rule = label(1, 0, {});
  rule.fill = '-';
  rule.length = uint16_t(d.columns - 1);
  rule.colour = Colour::Blue;
  p.fields.push_back(rule);
  PanelField m = label(uint16_t(d.rows - 2), 0, message);
  m.intensity = Intensity::Bright;
  m.colour = messageColour(message);
  m.length = uint16_t(d.columns - 1);
  p.fields.push_back(m);
  PanelField k = label(uint16_t(d.rows - 1), 0, std::move(keys));
  k.colour = Colour::Blue;
  p.fields.push_back(k);
}

}  // namespace

DemoApplication::DemoApplication(AppSettings settings, SessionInfo info, UserDataSets& dataSets,
                                 WallClock clock)
    : settings_(std::move(settings)),
      info_(std::move(info)),
      clock_(std::move(clock)),
      dataSets_(dataSets) {
  if (!clock_) clock_ = [] { return std::time(nullptr); };
}

std::string DemoApplication::clockText(ClockPart part) const {
  std::time_t now = clock_();
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  if (part == ClockPart::Time) {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  } else {
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
  }
  return text;
}

AppReply DemoApplication::start() {
  return logonPanel({});
}

void DemoApplication::takeFields(const AppInput& in) {
  for (const auto& [address, text] : in.fields) {
    for (const PanelField& f : panel_.fields) {
      if (f.input && dataAddress(f, info_.display) == address) values_[f.id] = text;
    }
  }
}

std::string DemoApplication::value(int id) const {
  auto found = values_.find(id);
  return found == values_.end() ? std::string() : found->second;
}

AppReply DemoApplication::input(const AppInput& in) {
  switch (state_) {
    case State::Logon:
      return logonInput(in);
    case State::Ready:
      return readyInput(in);
    case State::Profile:
      return profileInput(in);
  }
  return {};
}

AppReply DemoApplication::messageUpdate(std::string message, std::vector<FieldMark> marks) {
  const Display& d = info_.display;
  AppReply reply;
  reply.kind = AppReply::Kind::Update;
  PanelField line = label(uint16_t(d.rows - 2), 0, message);
  line.length = uint16_t(d.columns - 1);
  line.intensity = Intensity::Bright;
  line.colour = messageColour(message);
  reply.update.fields.push_back(line);
  reply.update.marks = std::move(marks);
  reply.update.cursorRow = panel_.cursorRow;
  reply.update.cursorColumn = panel_.cursorColumn;
  return reply;
}

AppReply DemoApplication::logonPanel(std::string message) {
  const Display& d = info_.display;
  Panel p;
  frame(p, d, "TALVOR DEMONSTRATION HOST", "LU " + info_.luName, std::move(message),
        "Enter=Log on  PF3=End session  Clear=Redisplay");
  p.fields.push_back(label(3, 0,
                           "Terminal " + info_.terminalType + "   Screen " +
                               std::to_string(d.rows) + "x" + std::to_string(d.columns)));
  p.fields.push_back(label(5, 0, "Enter your user id and password, then press Enter."));
  if (const Greeting* g = greetingFor(*settings_.codePage)) {
    p.fields.push_back(label(10, 0, mixedFromUtf8(g->greeting, *settings_.codePage)));
  }
  p.fields.push_back(label(7, 0, "User id  . . ."));
  PanelField user = entry(7, 15, 8, kLogonUser);
  user.intensity = Intensity::Bright;
  p.fields.push_back(user);
  p.fields.push_back(label(8, 0, "Password . . ."));
  PanelField password = entry(8, 15, 8, kLogonPassword);
  password.intensity = Intensity::Hidden;
  p.fields.push_back(password);
  p.cursorRow = 7;
  p.cursorColumn = 16;
  panel_ = p;
  values_.clear();
  return {AppReply::Kind::Screen, p, {}, {}};
}

AppReply DemoApplication::logonInput(const AppInput& in) {
  switch (in.aid) {
    case ds::kAidEnter:
      break;
    case ds::kAidPf3:
      return {AppReply::Kind::End, {}, {}, {}};
    case ds::kAidClear:
      return logonPanel({});
    default:
      return messageUpdate("DEMO004E Key not active.");
  }
  takeFields(in);
  std::string user = upperCase(trim(value(kLogonUser)));
  std::string password = value(kLogonPassword);
  while (!password.empty() && password.back() == ' ') password.pop_back();
  if (user.empty() || password.empty())
    return messageUpdate("DEMO001I Enter a user id and a password.");
  bool userMatches = user == upperCase(settings_.user);
  bool passwordMatches = sameSecret(password, settings_.password);
  if (!userMatches || !passwordMatches) {
    if (++failedLogons_ < kMaxFailedLogons)
      return messageUpdate("DEMO002E User id or password not valid.");
    AppReply last = messageUpdate("DEMO006E User id or password not valid " +
                                  std::to_string(kMaxFailedLogons) + " times; session ended.");
    last.ending = std::to_string(kMaxFailedLogons) + " failed logons";
    return last;
  }
  failedLogons_ = 0;
  user_ = user;
  logonTime_ = clock_();
  state_ = State::Ready;
  lines_.clear();
  say("DEMO005I " + user_ + " logged on at " + clockText(ClockPart::Time) + ".");
  say("READY");
  return readyScreen();
}

AppReply DemoApplication::idle(const std::string& idleFor) {
  AppReply reply = messageUpdate("DEMO007W No input for " + idleFor + "; session ended.");
  reply.ending = "no input for " + idleFor;
  return reply;
}

void DemoApplication::say(std::string line) {
  lines_.push_back(std::move(line));
  // The command line takes the two rows below the output (long IND$FILE commands).
  size_t keep = size_t(info_.display.rows - 2);
  if (lines_.size() > keep) lines_.erase(lines_.begin(), lines_.end() - long(keep));
}

AppReply DemoApplication::readyScreen() {
  const Display& d = info_.display;
  Panel p;
  uint16_t row = 0;
  for (const std::string& line : lines_) {
    PanelField f = label(row++, 0, line.substr(0, size_t(d.columns - 1)));
    f.colour = messageColour(line);
    if (f.colour == Colour::Red) f.intensity = Intensity::Bright;
    p.fields.push_back(f);
  }
  PanelField command = entry(row, 0, uint16_t(2 * d.columns - 1), kCommandLine);
  command.highlight = Highlight::Default;
  p.fields.push_back(command);
  p.cursorRow = row;
  p.cursorColumn = 1;
  panel_ = p;
  values_.clear();
  return {AppReply::Kind::Screen, p, {}, {}};
}

AppReply DemoApplication::readyInput(const AppInput& in) {
  if (in.aid == ds::kAidClear) {
    lines_.clear();
    say("READY");
    return readyScreen();
  }
  if (in.aid != ds::kAidEnter) return {};
  takeFields(in);
  std::string line = trim(value(kCommandLine));
  if (line.empty()) return {};
  return command(line.substr(0, kMaxCommandText));
}

AppReply DemoApplication::command(std::string line) {
  say(line);
  size_t space = line.find(' ');
  std::string verb = upperCase(line.substr(0, space));
  // The program's name holds the byte 5B, '$' on the Latin pages; a page that has another
  // character there (the yen sign on the Japanese ones) shows it so, and emulators send it so.
  const tn3270::CodePage& page = *settings_.codePage;
  std::string nationalName = "IND" + std::string(1, char(page.local(0x5B))) + "FILE";
  if (verb == nationalName && nationalName != "IND$FILE") {
    verb = "IND$FILE";
    line.replace(0, verb.size(), verb);
  }
  std::string argument = space == std::string::npos ? std::string() : trim(line.substr(space));
  if (verb == "TIME") {
    std::time_t now = clock_();
    long session = long(std::max<std::time_t>(0, now - logonTime_));
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%02ld:%02ld:%02ld", session / 3600, (session / 60) % 60,
                  session % 60);
    say("DEMO010I TIME-" + clockText(ClockPart::Time) + " DATE-" + clockText(ClockPart::Date) +
        " SESSION-" + elapsed);
  } else if (verb == "LISTCAT") {
    say("IN CATALOG: CATALOG.DEMO.USERCAT");
    for (const char* name : {".CLIST", ".COBOL.SOURCE", ".JCL.CNTL", ".LOAD", ".REXX.EXEC"})
      say(user_ + name);
    for (const std::string& dataSet : dataSets().listing()) say(dataSet);
  } else if (verb == "IND$FILE") {
    transferRequest_ = parseIndFileCommand(line, user_);
    return {AppReply::Kind::Transfer, {}, {}, {}};
  } else if (verb == "ECHO") {
    say(argument);
  } else if (verb == "HELP") {
    say("DEMO030I Commands: TIME LISTCAT ECHO text PROFILE SCREEN IND$FILE HELP LOGOFF");
    if (const Greeting* g = greetingFor(*settings_.codePage)) {
      say("DEMO031I " + mixedFromUtf8(g->help, *settings_.codePage));
    }
  } else if (verb == "PROFILE") {
    state_ = State::Profile;
    values_ = profile_;
    return profilePanel({});
  } else if (verb == "SCREEN") {
    return {AppReply::Kind::ReadBuffer, {}, {}, {}};
  } else if (verb == "LOGOFF") {
    state_ = State::Logon;
    return logonPanel("DEMO003I " + user_ + " logged off.");
  } else {
    say("DEMO020E Command " + verb + " not found.");
  }
  say("READY");
  return readyScreen();
}

AppReply DemoApplication::bufferRead(const BufferSummary& summary) {
  if (state_ != State::Ready) return {};
  const Display& d = info_.display;
  say("DEMO040I Screen " + std::to_string(d.rows) + "x" + std::to_string(d.columns) + ", " +
      std::to_string(summary.fields) + " fields, " + std::to_string(summary.inputFields) +
      " input fields.");
  say("READY");
  return readyScreen();
}

AppReply DemoApplication::transferEnded(const std::string& message) {
  if (state_ != State::Ready) return {};
  say(message);
  say("READY");
  return readyScreen();
}

AppReply DemoApplication::profilePanel(std::string message) {
  const Display& d = info_.display;
  Panel p;
  frame(p, d, "TALVOR PROFILE", "User " + user_, std::move(message),
        "Enter=Save  PF3=Return  PF5=Erase input  Clear=Restore");
  p.fields.push_back(label(3, 0, "User id  . . . . . :"));
  PanelField id = label(3, 21, user_);
  id.intensity = Intensity::Bright;
  p.fields.push_back(id);
  p.fields.push_back(label(5, 0, "Full name  . . . . ."));
  PanelField name = entry(5, 21, 30, kFullName, value(kFullName));
  name.intensity = Intensity::Bright;
  p.fields.push_back(name);
  p.fields.push_back(label(6, 0, "Department . . . . ."));
  PanelField department = entry(6, 21, 4, kDepartment, value(kDepartment));
  department.numeric = true;
  p.fields.push_back(department);
  p.fields.push_back(label(7, 0, "Phone extension  . ."));
  PanelField extension = entry(7, 21, 5, kExtension, value(kExtension));
  extension.numeric = true;
  p.fields.push_back(extension);
  p.fields.push_back(label(8, 0, "Password . . . . . ."));
  PanelField password = entry(8, 21, 8, kProfilePassword);
  password.intensity = Intensity::Hidden;
  p.fields.push_back(password);
  p.fields.push_back(label(8, 31, "(required to save)"));
  p.fields.push_back(label(10, 0, "Type the values and press Enter to save them."));
  p.cursorRow = 5;
  p.cursorColumn = 22;
  panel_ = p;
  values_.erase(kProfilePassword);
  return {AppReply::Kind::Screen, p, {}, {}};
}

AppReply DemoApplication::profileInput(const AppInput& in) {
  switch (in.aid) {
    case ds::kAidEnter:
      break;
    case ds::kAidPf3:
      state_ = State::Ready;
      say("READY");
      return readyScreen();
    case ds::kAidClear:
      values_ = profile_;
      return profilePanel({});
    case ds::kAidPf5: {
      for (int id : {kFullName, kDepartment, kExtension, kProfilePassword}) values_[id] = "";
      AppReply reply = messageUpdate("DEMO035I Input erased.");
      const Display& d = info_.display;
      reply.update.eraseFrom = uint16_t(5 * d.columns + 22);
      reply.update.eraseTo = uint16_t(8 * d.columns + 30);
      reply.update.cursorRow = 5;
      reply.update.cursorColumn = 22;
      return reply;
    }
    default:
      return messageUpdate("DEMO004E Key not active.");
  }
  takeFields(in);
  auto refuse = [&](int id, std::string message) {
    for (const PanelField& f : panel_.fields) {
      if (f.id != id) continue;
      AppReply reply = messageUpdate(std::move(message),
                                     {FieldMark{f.row, f.column, Colour::Red, Highlight::Reverse}});
      reply.update.cursorRow = f.row;
      reply.update.cursorColumn = uint16_t(f.column + 1);
      return reply;
    }
    return messageUpdate(std::move(message));
  };
  for (int id : {kFullName, kDepartment, kExtension}) values_[id] = trim(value(id));
  if (!allDigits(value(kDepartment)))
    return refuse(kDepartment, "DEMO031E Department must be numeric.");
  if (!allDigits(value(kExtension)))
    return refuse(kExtension, "DEMO031E Phone extension must be numeric.");
  std::string password = value(kProfilePassword);
  while (!password.empty() && password.back() == ' ') password.pop_back();
  if (password.empty())
    return refuse(kProfilePassword, "DEMO032E Enter your password to save the profile.");
  if (!sameSecret(password, settings_.password))
    return refuse(kProfilePassword, "DEMO033E Password not valid; profile not saved.");
  values_.erase(kProfilePassword);
  profile_ = values_;
  return profilePanel("DEMO034I Profile saved.");
}

}  // namespace demohost
