#include "term/terminal_app.h"
#include "tn3270/dbcs_pc_encoding.h"
#include "tn3270/dbcs_set.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/poll_wait.h"
#include "platform/terminal_signals.h"
#include "term/curses_display.h"
#include "term/help_pages.h"
#include "term/key_help.h"
#include "term/key_map.h"
#include "term/key_names.h"
#include "term/key_sender.h"
#include "term/layout.h"
#include "term/line_prompt.h"
#include "term/notice.h"
#include "term/oia_line.h"
#include "term/paste_reader.h"
#include "term/reconnector.h"
#include "term/screen_output.h"
#include "term/screen_text.h"
#include "term/scroll_back.h"
#include "term/status_line.h"

namespace term {

namespace {

constexpr int kStandardInput = 0;
// Wake-ups in a row in which standard input was readable but gave no key. One key sets the count
// back to 0.
constexpr int kEmptyReadsOfAHangUp = 8;

// Who keeps this terminal's keys from the host: another terminal that has taken the session
// over, or a program holding RESERVE.
Hold holdOf(const TermState& state) {
  if (state.takenOver && !state.takenHere) return Hold::Taken;
  return state.reservePid != 0 ? Hold::Reserved : Hold::None;
}

class TerminalApp {
 public:
  TerminalApp(TermSession& port, bool colourModel, const TermSettings& settings, bool reconnect)
      : port_(port),
        colourModel_(colourModel),
        settings_(settings),
        keys_(settings.keys),
        sender_(settings.typeahead),
        reconnector_(port, reconnect, keyFor(settings.keys, localAction(ActionKind::Reconnect))) {}

  void draw(CursesDisplay& display) {
    const Notice::Clock::time_point now = Notice::Clock::now();
    TermState state = port_.state();
    const tn3270::Snapshot& shot = state.snapshot;
    shownPage_ = shot.codePage;
    hold_ = holdOf(state);
    // A message is news for a few seconds.
    notice_.see(message_, now);
    if (!notice_.fresh(now)) {
      message_.clear();
      notice_.see(message_, now);
    }
    if (state.title != title_) {
      title_ = state.title;
      if (!title_.empty()) display.setTitle(title_);
    }
    // The bell rings when the host has sounded the alarm since the last drawing.
    if (shot.alarms != alarmsHeard_) {
      alarmsHeard_ = shot.alarms;
      display.bell();
    }
    if (std::optional<std::string> ended =
            reconnector_.observe(shot.oia, platform::monotonicMs())) {
      message_ = *ended;
    }
    if (showHelp_) {
      HelpPages help = helpPages(keyHelp(settings_.keys),
                                 "talvor-term keys (" + prefixKey(settings_.keys) +
                                     " is the prefix key: press it, then the key)",
                                 display.rows(), display.cols());
      helpPageCount_ = help.pages.size();
      helpPage_ = std::min(helpPage_, helpPageCount_ - 1);
      display.drawLines(help.pages[helpPage_]);
      return;
    }
    Fit fit = fitScreen(display.rows(), display.cols(), shot.screen.rows(), shot.screen.cols());
    fits_ = fit.fits;
    if (!fit.fits) {
      display.drawMessage(
          tooSmallText(display.rows(), display.cols(), fit, keyOf(ActionKind::Quit)));
      return;
    }
    DrawnScreen image = drawScreen(shot.screen, *shot.codePage, colourModel_);
    scrollBack_.shown(image, shot.screenUpdates != screenUpdatesSeen_);
    screenUpdatesSeen_ = shot.screenUpdates;
    image = scrollBack_.view(image);
    BottomFacts facts;
    facts.oia = shot.oia;
    facts.hold = hold_;
    facts.cursorRow = image.cursorRow;
    facts.cursorCol = image.cursorCol;
    facts.status =
        StatusInfo{port_.describe(),        shownMessage(shot.oia),     keys_.prefixPending(),
                   state.takenHere,         port_.session().readOnly(), prefixKey(settings_.keys),
                   keyOf(ActionKind::Help), keyOf(ActionKind::HandBack)};
    facts.statusWanted = keys_.prefixPending() || prompt_.has_value() || now < statusUntil_;
    facts.scrolled = scrollBack_.steps();
    display.drawScreen(image, bottomLines(fit, display.rows(), display.cols(), image.rows, facts));
  }

  // How long the loop may wait before the terminal must be drawn again with nothing else
  // happening (a message growing old, the status line going back under the screen); -1 for
  // as long as it likes.
  int redrawInMs(int waitMs) const {
    const Notice::Clock::time_point now = Notice::Clock::now();
    int due = notice_.msLeft(now);
    if (now < statusUntil_) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(statusUntil_ - now).count() + 1;
      due = due < 0 ? static_cast<int>(left) : std::min(due, static_cast<int>(left));
    }
    if (due < 0) return waitMs;
    return waitMs < 0 ? due : std::min(due, waitMs);
  }

  // A message for the status line, as if a key had given it.
  void say(const std::string& text) { message_ = text; }

  // False when the key ends the terminal.
  bool input(CursesDisplay& display, const ReadInput& in) {
    if (prompt_) return answer(display, in);
    if (showHelp_ && !in.pasted && !keys_.prefixPending() && turnsHelpPage(in.key)) return true;
    return act(display, in.pasted ? in.action : keys_.read(in.key));
  }

  bool act(CursesDisplay& display, const Action& action) {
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
        helpPage_ = 0;
        return true;
      case ActionKind::ShowStatus:
        statusUntil_ = Notice::Clock::now() + Notice::kLasts;
        return true;
      case ActionKind::ScrollBack:
        if (!scrollBack_.back(port_.state().snapshot.screen.rows())) display.bell();
        return true;
      case ActionKind::ScrollForward:
        if (!scrollBack_.forward()) display.bell();
        return true;
      case ActionKind::Redraw:
        display.redrawAll();
        return true;
      case ActionKind::Quit:
        port_.session().leave();
        return false;
      case ActionKind::Close: {
        // A terminal that only watches sends nothing: its close key detaches it, and the
        // session stays open for the others.
        if (port_.session().readOnly()) {
          port_.session().leave();
          // The detach ends the connection shown here: this says why, not the reason drawn.
          reconnector_.observe(port_.state().snapshot.oia, platform::monotonicMs());
          message_ = std::string("read-only: detached, the session stays open (") +
                     keyOf(ActionKind::Quit) + " quits)";
          return true;
        }
        // Programs that use a shared session lose it too: the person says so first.
        if (const std::string programs = port_.programsUsing(); !programs.empty()) {
          ask(Question::Close,
              LinePrompt::yesNo("close the session? programs use it: " + programs + " (y/n)"));
          return true;
        }
        return close(display);
      }
      case ActionKind::WriteScreen:
        if (settings_.screenFile.empty()) {
          ask(Question::ScreenFile,
              LinePrompt::text("append the screen to (Esc: no):", kDefaultScreenFile));
        } else {
          writeScreen(display, settings_.screenFile);
        }
        return true;
      case ActionKind::PrintText:
        printScreen(display);
        return true;
      case ActionKind::TakeOver:
      case ActionKind::HandBack:
        takeOver(display, action.kind == ActionKind::TakeOver);
        return true;
      case ActionKind::Reconnect:
        reconnect(display);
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
    if (scrollBack_.steps() > 0) {
      // As in c3270: the live screen first.
      message_ = "scrolled back: key not sent (" + keyOf(ActionKind::ScrollForward) +
                 " goes forward to the screen)";
      display.bell();
      return true;
    }
    if (port_.session().readOnly()) {
      message_ = "read-only: key not sent";
      display.bell();
      return true;
    }
    if (hold_ != Hold::None) {
      // Nothing is queued behind the person's back while someone else holds the keyboard.
      refuseHeld(display);
      return true;
    }
    message_.clear();
    if (action.kind == ActionKind::Host && action.key == tn3270::Key::Clear) scrollBack_.clearing();
    TypedKey typed = TypedKey::host(action.key);
    if (action.kind == ActionKind::Type) {
      std::optional<uint8_t> local = localCharacter(action.character);
      std::optional<std::array<uint8_t, 2>> pair;
      if (!local) pair = doubleByteCharacter(action.character);
      if (!local && !pair) {
        message_ = "that character is not in the host code page";
        display.bell();
        return true;
      }
      typed = local ? TypedKey::of(*local) : TypedKey::pair((*pair)[0], (*pair)[1]);
    }
    const SendResult sent = sender_.send(port_.session(), typed);
    switch (sent.outcome) {
      case SendOutcome::Sent:
        explain(display, sent.status);
        break;
      case SendOutcome::Queued:
        break;
      case SendOutcome::Dropped:
        message_ =
            "typeahead full (" + std::to_string(TypeaheadQueue::kCapacity) + " keys): key dropped";
        display.bell();
        break;
    }
    return true;
  }

  // A try to open the session again that --reconnect has planned for now.
  void reconnectWhenDue(CursesDisplay& display) {
    if (reconnector_.due(platform::monotonicMs())) reconnect(display);
  }
  // How long the loop may sleep before the next planned try; -1: no try is planned.
  int msUntilReconnect() const { return reconnector_.msUntilDue(platform::monotonicMs()); }

  // Sends the keys typed ahead that the keyboard takes now.
  void sendTypeahead(CursesDisplay& display) {
    if (std::optional<tn3270::InputStatus> refused = sender_.flush(port_.session())) {
      explain(display, *refused);
      message_ += message_.empty() ? "the keys typed ahead are dropped"
                                   : "; the keys typed ahead are dropped";
    }
  }

 private:
  // The question asked; else the latest message; else, while keys wait for the host, how
  // many; else, once the connection has ended, why and what opens it again.
  std::string shownMessage(const tn3270::Oia& oia) const {
    if (prompt_) return prompt_->shown();
    if (!message_.empty()) return message_;
    if (sender_.waiting() != 0)
      return std::to_string(sender_.waiting()) + (sender_.waiting() == 1 ? " key" : " keys") +
             " typed ahead, sent when the host answers";
    if (oia.connection == tn3270::ConnectionState::Disconnected)
      return oia.disconnectReason + " " + reconnector_.whatNext();
    return "";
  }
  // PgDn, Space and Down turn the help screen's page on, PgUp and Up back; false for any
  // other key, which leaves the help.
  bool turnsHelpPage(KeyInput key) {
    const bool next = key == keyNamed("PgDn").front() || key == keyNamed("Space").front() ||
                      key == keyNamed("Down").front();
    const bool back = key == keyNamed("PgUp").front() || key == keyNamed("Up").front();
    if (next && helpPage_ + 1 < helpPageCount_) ++helpPage_;
    if (back && helpPage_ > 0) --helpPage_;
    return (next && helpPageCount_ > 1) || (back && helpPageCount_ > 1);
  }

  // The questions the status line asks, and what their answers do.
  enum class Question : uint8_t { ScreenFile, Close };

  void ask(Question question, LinePrompt prompt) {
    question_ = question;
    prompt_ = std::move(prompt);
  }

  bool answer(CursesDisplay& display, const ReadInput& in) {
    PromptOutcome outcome = PromptOutcome::Asking;
    if (!in.pasted) {
      outcome = prompt_->key(in.key);
    } else if (in.action.kind == ActionKind::Type) {
      prompt_->paste(in.action.character);
    }
    if (outcome == PromptOutcome::Asking) return true;
    const std::string answer = prompt_->answer();
    prompt_.reset();
    const bool yes = outcome == PromptOutcome::Accepted;
    switch (question_) {
      case Question::ScreenFile:
        if (yes && !answer.empty()) {
          writeScreen(display, answer);
        } else {
          message_ = "the screen is not written";
        }
        return true;
      case Question::Close:
        if (yes) return close(display);
        message_ = "the session stays open";
        return true;
    }
    return true;
  }

  // False once the session is closed, which ends the terminal.
  bool close(CursesDisplay& display) {
    std::string why;
    if (port_.session().closeSession(&why)) return false;
    message_ = "the session stays open: " + why;
    display.bell();
    return true;
  }

  std::string screenAsText() {
    tn3270::Snapshot shot = port_.state().snapshot;
    return screenText(drawScreen(shot.screen, *shot.codePage, colourModel_));
  }

  void writeScreen(CursesDisplay& display, const std::string& file) {
    const ScreenOutput out = appendScreen(screenAsText(), file);
    message_ = out.message;
    if (!out.done) display.bell();
  }

  // lp may take a moment: the status line says it is under way.
  void printScreen(CursesDisplay& display) {
    message_ = "printing the screen ...";
    draw(display);
    const ScreenOutput out = term::printScreen(screenAsText());
    message_ = out.message;
    if (!out.done) display.bell();
  }

  // Opening the session may take up to its connect time-out: the status line says so first.
  void reconnect(CursesDisplay& display) {
    message_ = "opening the session again ...";
    draw(display);
    if (reconnector_.attempt(platform::monotonicMs(), &message_)) {
      sender_.clear();
      alarmsHeard_ = port_.state().snapshot.alarms;
      return;
    }
    display.bell();
  }

  void takeOver(CursesDisplay& display, bool held) {
    std::string why;
    if (port_.session().readOnly()) {
      message_ = "read-only: the keyboard cannot be taken over";
    } else if (port_.session().takeOver(held, &why)) {
      // The status line says it from now on, with the hand-back key.
      message_ = held ? "" : "handed back to the programs";
      return;
    } else {
      message_ = why;
    }
    display.bell();
  }

  void refuseHeld(CursesDisplay& display) {
    message_ = hold_ == Hold::Taken
                   ? "taken over at another terminal: key not sent"
                   : "reserved: key not sent (" + keyOf(ActionKind::TakeOver) + " takes over)";
    display.bell();
  }

  // How the key table names the key of one of the terminal's own actions.
  std::string keyOf(ActionKind kind) const { return keyFor(settings_.keys, localAction(kind)); }

  // In the code page of the screen last drawn: a typed character reads no state of its own.
  std::optional<uint8_t> localCharacter(char32_t c) const {
    const tn3270::CodePage* page =
        shownPage_ != nullptr ? shownPage_ : port_.state().snapshot.codePage;
    return page->localOf(c);
  }
  // On a double-byte page, a character of its double-byte half as the two bytes of the
  // page's PC encoding, which the session types as the character.
  std::optional<std::array<uint8_t, 2>> doubleByteCharacter(char32_t c) const {
    const tn3270::CodePage* page =
        shownPage_ != nullptr ? shownPage_ : port_.state().snapshot.codePage;
    const tn3270::DoubleByteSet* set = page->doubleByteSet();
    if (set == nullptr) return std::nullopt;
    std::optional<uint16_t> code = set->hostOf(std::u32string_view(&c, 1));
    if (!code) return std::nullopt;
    return tn3270::pcBytesOf(*set, *code);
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
      case tn3270::InputStatus::Inhibited: {
        // The agent refuses a key while a program holds RESERVE or another terminal has
        // taken over, also one that came in before this terminal saw it.
        if (Hold now = holdOf(port_.state()); now != Hold::None) {
          hold_ = now;
          refuseHeld(display);
          return;
        }
        message_ = "input inhibited: press " +
                   keyFor(settings_.keys, Action{ActionKind::Host, tn3270::Key::Reset, 0}) +
                   " (Reset)";
        break;
      }
      case tn3270::InputStatus::InvalidPosition:
      case tn3270::InputStatus::Unformatted:
        break;
    }
    display.bell();
  }

  TermSession& port_;
  bool colourModel_;
  const TermSettings& settings_;
  Hold hold_ = Hold::None;
  KeyReader keys_;
  KeySender sender_;
  Reconnector reconnector_;
  std::string message_;
  Notice notice_;
  ScrollBack scrollBack_;
  uint64_t screenUpdatesSeen_ = 0;
  // Until when the folded status line shows where the terminal has no row for it: from the
  // start, and after the status key.
  Notice::Clock::time_point statusUntil_ = Notice::Clock::now() + Notice::kLasts;
  std::optional<LinePrompt> prompt_;  // the question the status line asks
  Question question_ = Question::ScreenFile;
  std::string title_;  // the title the terminal was given
  bool showHelp_ = false;
  size_t helpPage_ = 0, helpPageCount_ = 1;
  bool fits_ = true;
  uint64_t alarmsHeard_ = 0;
  const tn3270::CodePage* shownPage_ = nullptr;  // the code page of the screen last drawn
};

// Without a known size the display keeps the one it has.
void resizeToTerminal(CursesDisplay& display) {
  if (std::optional<platform::TerminalSize> size = platform::terminalSize(kStandardInput))
    display.resize(size->rows, size->cols);
}

}  // namespace

int runTerminal(TermSession& port, bool colourModel, const TermSettings& settings, bool reconnect,
                const std::string& firstMessage, int signalFd) {
  CursesDisplay display;
  std::string error;
  int status = 0;
  {
    if (!display.start(&error)) {
      std::fprintf(stderr, "talvor-term: %s\n", error.c_str());
      return 1;
    }
    display.setColours(settings.colours);
    TerminalApp terminal(port, colourModel, settings, reconnect);
    terminal.say(firstMessage);
    PasteReader paste(settings.pasteEnter);
    std::vector<ReadInput> inputs;
    bool running = true;
    int emptyReads = 0;
    while (running) {
      terminal.reconnectWhenDue(display);
      terminal.sendTypeahead(display);
      terminal.draw(display);
      // The session's holder going away shows as a hang-up of its descriptor.
      platform::PollEntry entries[4] = {{kStandardInput, true, false},
                                        {port.session().changeFd(), true, false},
                                        {signalFd, true, false},
                                        {port.session().hangUpFd(), false, false}};
      platform::pollWait(entries, terminal.redrawInMs(terminal.msUntilReconnect()));
      if (entries[2].readable) {
        int signalNumber = platform::takeSignal(signalFd);
        if (signalNumber == SIGWINCH) {
          resizeToTerminal(display);
        } else if (signalNumber != 0) {
          status = 128 + signalNumber;
          break;
        }
      }
      if (entries[1].readable) port.session().drainChanges();
      if (entries[0].readable || entries[0].hangup) {
        bool any = false;
        inputs.clear();
        while (std::optional<KeyInput> k = display.nextKey()) {
          any = true;
          paste.feed(*k, inputs);
        }
        paste.endOfInput(inputs);
        for (const ReadInput& in : inputs) {
          if (!terminal.input(display, in)) {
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
  }
  return status;
}

}  // namespace term
