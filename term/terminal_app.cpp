#include "term/terminal_app.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include "platform/poll_wait.h"
#include "platform/terminal_signals.h"
#include "term/curses_display.h"
#include "term/key_help.h"
#include "term/key_map.h"
#include "term/layout.h"
#include "term/oia_line.h"
#include "term/screen_text.h"
#include "term/status_line.h"

namespace term {

namespace {

constexpr const char* kScreenFile = "talvor-screen.txt";
constexpr int kStandardInput = 0;
constexpr int kEmptyReadsOfAHangUp = 8;

// Rings the loop awake whenever the session changes, until it is disconnected.
class ChangeWatch {
 public:
  explicit ChangeWatch(tn3270::Session& session) : session_(session) {
    thread_ = std::thread([this] { run(); });
  }
  // The session must be closed first: that ends the wait.
  ~ChangeWatch() { thread_.join(); }
  int fd() const { return waker_.fd(); }
  void drain() { waker_.drain(); }

 private:
  void run() {
    uint64_t screenSeen = 0, oiaSeen = 0, alarmsSeen = 0;
    while (true) {
      tn3270::WaitResult r = session_.waitUntil(
          [&](const tn3270::Snapshot& s) {
            if (s.screenUpdates == screenSeen && s.oiaUpdates == oiaSeen && s.alarms == alarmsSeen)
              return false;
            screenSeen = s.screenUpdates;
            oiaSeen = s.oiaUpdates;
            alarmsSeen = s.alarms;
            return true;
          },
          std::chrono::hours(24));
      waker_.ring();
      if (r == tn3270::WaitResult::Disconnected) return;
    }
  }

  tn3270::Session& session_;
  platform::Waker waker_;
  std::thread thread_;
};

class Terminal {
 public:
  Terminal(tn3270::Session& session, std::string where, bool colourModel)
      : session_(session), where_(std::move(where)), colourModel_(colourModel) {}

  void draw(CursesDisplay& display) {
    tn3270::Snapshot shot = session_.snapshot();
    // The bell rings when the host has sounded the alarm since the last drawing.
    if (shot.alarms != alarmsHeard_) {
      alarmsHeard_ = shot.alarms;
      display.bell();
    }
    if (shot.oia.connection == tn3270::ConnectionState::Disconnected &&
        !shot.oia.disconnectReason.empty() && message_.empty()) {
      message_ = shot.oia.disconnectReason;
    }
    if (showHelp_) {
      display.drawHelp(keyHelp(), "talvor-term keys (" + std::string(kPrefixLabel) +
                                      " is the prefix key: press it, then the key)");
      return;
    }
    Fit fit = fitScreen(display.rows(), display.cols(), shot.screen.rows(), shot.screen.cols());
    fits_ = fit.fits;
    if (!fit.fits) {
      display.drawMessage(tooSmallText(display.rows(), display.cols(), fit));
      return;
    }
    ScreenImage image = drawScreen(shot.screen, *shot.codePage, colourModel_);
    StatusInfo status{where_, message_, keys_.prefixPending()};
    display.drawScreen(image, oiaLine(shot.oia, image.cursorRow, image.cursorCol, image.cols),
                       statusLine(status, image.cols));
  }

  // False when the key ends the terminal.
  bool key(CursesDisplay& display, KeyInput input) {
    Action action = keys_.read(input);
    if (showHelp_) {
      // Any key leaves the help; the prefix stays armed for the key after it.
      showHelp_ = action.kind == ActionKind::Prefix;
      if (!showHelp_) return true;
    }
    switch (action.kind) {
      case ActionKind::None:
        display.bell();
        return true;
      case ActionKind::Prefix:
        return true;
      case ActionKind::Help:
        showHelp_ = true;
        return true;
      case ActionKind::Redraw:
        display.redrawAll();
        return true;
      case ActionKind::Quit:
        return false;
      case ActionKind::WriteScreen:
        writeScreen();
        return true;
      case ActionKind::Type:
      case ActionKind::Host:
        break;
    }
    if (!fits_) {
      // Nobody types into a screen they cannot see.
      message_ = "terminal too small: key not sent";
      display.bell();
      return true;
    }
    message_.clear();
    tn3270::InputStatus status = tn3270::InputStatus::Ok;
    if (action.kind == ActionKind::Host) {
      status = session_.press(action.key);
    } else if (std::optional<uint8_t> local = localCharacter(action.character)) {
      status = session_.type(std::string(1, static_cast<char>(*local)));
    } else {
      message_ = "that character is not in the host code page";
      display.bell();
      return true;
    }
    explain(display, status);
    return true;
  }

 private:
  std::optional<uint8_t> localCharacter(char32_t c) const {
    const tn3270::CodePage& page = *session_.snapshot().codePage;
    if (page.euro && c == U'\u20AC') return 0xA4;
    if (c > 0xFF || (page.euro && c == 0xA4)) return std::nullopt;
    return static_cast<uint8_t>(c);
  }

  void explain(CursesDisplay& display, tn3270::InputStatus status) {
    switch (status) {
      case tn3270::InputStatus::Ok:
      case tn3270::InputStatus::Truncated:
        return;
      case tn3270::InputStatus::Busy:
        message_ = "keyboard locked: the key was not sent";
        break;
      case tn3270::InputStatus::NotConnected:
        message_ = "not connected: the key was not sent";
        break;
      case tn3270::InputStatus::Inhibited:
        message_ = "input inhibited: press ^r (Reset)";
        break;
      case tn3270::InputStatus::InvalidPosition:
      case tn3270::InputStatus::Unformatted:
        break;
    }
    display.bell();
  }

  void writeScreen() {
    tn3270::Snapshot shot = session_.snapshot();
    std::ofstream file(kScreenFile, std::ios::app | std::ios::binary);
    file << screenText(drawScreen(shot.screen, *shot.codePage, colourModel_)) << '\n';
    file.close();
    message_ = file ? std::string("screen appended to ") + kScreenFile
                    : std::string("cannot write ") + kScreenFile;
  }

  tn3270::Session& session_;
  std::string where_;
  bool colourModel_;
  KeyReader keys_;
  std::string message_;
  bool showHelp_ = false;
  bool fits_ = true;
  uint64_t alarmsHeard_ = 0;
};

void resizeToTerminal(CursesDisplay& display) {
  if (std::optional<platform::TerminalSize> size = platform::terminalSize(kStandardInput))
    display.resize(size->rows, size->cols);
}

}  // namespace

int runTerminal(tn3270::Session& session, const std::string& where, bool colourModel,
                int signalFd) {
  CursesDisplay display;
  std::string error;
  int status = 0;
  {
    ChangeWatch watch(session);
    if (!display.start(&error)) {
      session.close();
      std::fprintf(stderr, "talvor-term: %s\n", error.c_str());
      return 1;
    }
    Terminal terminal(session, where, colourModel);
    bool running = true;
    int emptyReads = 0;
    while (running) {
      terminal.draw(display);
      platform::PollEntry entries[3] = {
          {kStandardInput, true, false}, {watch.fd(), true, false}, {signalFd, true, false}};
      platform::pollWait(entries, -1);
      if (entries[2].readable) {
        int signalNumber = platform::takeSignal(signalFd);
        if (signalNumber == SIGWINCH) {
          resizeToTerminal(display);
        } else if (signalNumber != 0) {
          status = 128 + signalNumber;
          break;
        }
      }
      if (entries[1].readable) watch.drain();
      if (entries[0].readable || entries[0].hangup) {
        bool any = false;
        while (std::optional<KeyInput> k = display.nextKey()) {
          any = true;
          if (!terminal.key(display, *k)) {
            running = false;
            break;
          }
        }
        // A terminal that has gone stays readable with nothing to read.
        emptyReads = any ? 0 : emptyReads + 1;
        if (entries[0].hangup || emptyReads >= kEmptyReadsOfAHangUp) {
          status = 128 + SIGHUP;
          break;
        }
      }
    }
    display.stop();
    session.close();
  }
  return status;
}

}  // namespace term
