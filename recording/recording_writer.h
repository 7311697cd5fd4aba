// Writes a recording in its text form (docs/talvor-recording.5): the header, then one line
// per record with its direction, time, TN3270E header and hex, each followed by a "#" line
// that says what it holds in the data-stream trace's words. The contents of fields the
// terminal sends from non-display fields (passwords) are written as a mark ("*") unless the
// recording keeps secrets. It does no I/O: the lines come back as text.
//
//   RecordingWriter w(recording);            // its header fields; lines are written one by one
//   file << w.header();
//   for (const RecordLine& l : lines) file << w.line(l);
#pragma once

#include <string>

#include "recording/recording.h"
#include "recording/screen_follower.h"

namespace recording {

class RecordingWriter {
 public:
  // The header fields of `header` are used; its lines are not.
  explicit RecordingWriter(const Recording& header);

  std::string header() const;
  // The record's line and its comment line, each ending in "\n". Host records are followed
  // onto the screen, so that the terminal's records that come after are read against it.
  std::string line(const RecordLine& record);
  // The last line, which says who closed the connection; empty when that is unknown.
  static std::string ending(Ender ended);

 private:
  Recording header_;
  ScreenFollower screen_;
};

// The whole file.
std::string writeRecording(const Recording& recording);

// The terminal record as the file keeps it: the contents of each field it sends from a
// non-display field replaced by a mark. `screen` is the screen it was typed on.
RecordLine masked(const RecordLine& record, const tn3270::Screen& screen);

}  // namespace recording
