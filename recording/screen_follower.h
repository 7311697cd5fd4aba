// The terminal's screen as a recording's host records build it: each host record applied in
// turn to a terminal of the recorded model, so that a terminal record can be read against
// the screen it was typed on, and a recording's screens shown as text.
//
//   ScreenFollower f(recording);
//   for (const RecordLine& l : recording.lines)
//     if (l.direction == Direction::Host) words = f.host(l).words;
#pragma once

#include <string>

#include "recording/recording.h"
#include "tn3270/outbound.h"
#include "tn3270/session_options.h"
#include "tn3270/terminal.h"

namespace recording {

class ScreenFollower {
 public:
  struct Applied {
    std::string words;        // the record in the trace's words
    bool screenData = false;  // a 3270 data stream record (not BIND, SSCP-LU, ...)
    tn3270::Verdict verdict = tn3270::Verdict::Ok;
    std::string problem;  // what was wrong with it, when the verdict says so
    bool screenChanged = false;
    // The terminal may send next: the keyboard was restored, or the host asked for a reply.
    bool terminalsTurn = false;
  };

  // The model comes from the recording's terminal type (3279-2 when it names none).
  explicit ScreenFollower(const Recording& header);

  Applied host(const RecordLine& line);
  // What the terminal sent was on its screen: the fields' characters and the cursor.
  void client(const RecordLine& line);
  // Whether a terminal record carries a 3270 data stream (and not, say, a RESPONSE).
  bool screenData(const RecordLine& line) const;
  const tn3270::Terminal& terminal() const { return terminal_; }

 private:
  bool tn3270e_;
  tn3270::Model model_;
  tn3270::Terminal terminal_;
};

// The screen's text, one line per row, attributes and nulls as blanks, characters of
// non-display fields as blanks.
std::string screenText(const tn3270::Terminal& terminal);

}  // namespace recording
