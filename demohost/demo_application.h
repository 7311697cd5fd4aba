// The demo application every session runs: a logon panel, a READY line-mode prompt with a few
// commands, and a profile form. It sees keys and field text, and answers with panels; it
// knows nothing of telnet or of the data stream's bytes.
//
//   DemoApplication app(settings, info);
//   AppReply first = app.start();
//   AppReply next = app.input(AppInput{ds::kAidEnter, cursor, {{address, "DEMO"}}});
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "demohost/data_set_store.h"
#include "demohost/ind_file_command.h"
#include "demohost/panel.h"
#include "demohost/panel_writer.h"

namespace demohost {

struct AppSettings {
  std::string user = "DEMO";  // the logon pair; both can be changed by the host's options
  std::string password = "DEMO";
  // The host code page the panels are written in; on a double-byte page the application's
  // text holds SO, the double bytes and SI as they stand on the screen (dbcs_text.h), and the
  // panels greet in the page's language.
  const tn3270::CodePage* codePage = &tn3270::defaultCodePage();
};

struct SessionInfo {
  std::string luName;
  std::string terminalType;
  Display display;
};

// One AID from the terminal, its cursor address and its modified fields in local text.
struct AppInput {
  uint8_t aid = 0;
  uint16_t cursor = 0;
  std::vector<std::pair<uint16_t, std::string>> fields;  // address of the first data cell
};

// A summary of the terminal's buffer, the answer to a Read Buffer the application asked for.
struct BufferSummary {
  size_t fields = 0;
  size_t inputFields = 0;
};

struct AppReply {
  enum class Kind {
    Screen,      // write `panel` as the whole screen
    Update,      // write `update` over the current screen
    Restore,     // only unlock the keyboard
    ReadBuffer,  // read the terminal's buffer, then call bufferRead()
    Transfer,    // run the IND$FILE transfer transferRequest() gives, then call transferEnded()
    End,         // end the session
  };
  Kind kind = Kind::Restore;
  Panel panel;
  PanelUpdate update;
  // Not empty: once this reply is written the session ends, for this reason (for the log).
  std::string ending;
};

// Local wall-clock time; tests give a fixed one.
using WallClock = std::function<std::time_t()>;

class DemoApplication {
 public:
  // Failed logons one session may make; the last one ends it.
  static constexpr int kMaxFailedLogons = 5;

  // dataSets holds every user's data sets; it must outlive the application.
  DemoApplication(AppSettings settings, SessionInfo info, UserDataSets& dataSets,
                  WallClock clock = {});

  AppReply start();
  AppReply input(const AppInput& in);
  AppReply bufferRead(const BufferSummary& summary);
  // The IND$FILE command of the last Transfer reply.
  const IndFileParse& transferRequest() const { return transferRequest_; }
  // After an IND$FILE transfer: shows the host's message and the READY prompt.
  AppReply transferEnded(const std::string& message);
  // The logged-on user's data sets, where IND$FILE stores and LISTCAT looks.
  DataSetStore& dataSets() { return dataSets_.of(user_); }
  // No input for `idleFor` (as the operator reads it, "15 minutes"): a message, and the end.
  AppReply idle(const std::string& idleFor);

 private:
  enum class State { Logon, Ready, Profile };

  AppReply logonPanel(std::string message);
  AppReply logonInput(const AppInput& in);
  AppReply readyScreen();
  AppReply readyInput(const AppInput& in);
  AppReply command(std::string line);
  AppReply profilePanel(std::string message);
  AppReply profileInput(const AppInput& in);
  AppReply messageUpdate(std::string message, std::vector<FieldMark> marks = {});

  void say(std::string line);
  void takeFields(const AppInput& in);
  std::string value(int id) const;
  enum class ClockPart { Time, Date };
  std::string clockText(ClockPart part) const;

  AppSettings settings_;
  SessionInfo info_;
  WallClock clock_;
  State state_ = State::Logon;
  Panel panel_;                        // the screen the terminal shows
  std::map<int, std::string> values_;  // input fields by id, as last seen
  std::vector<std::string> lines_;     // READY mode output, oldest first
  std::string user_;
  std::time_t logonTime_ = 0;
  std::map<int, std::string> profile_;  // saved profile values
  UserDataSets& dataSets_;
  int failedLogons_ = 0;
  IndFileParse transferRequest_;
};

}  // namespace demohost
