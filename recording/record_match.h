// Whether a record the terminal sent answers the one a recording holds at that point: the
// rules replay goes by. Loose (the default): the same AID, the same cursor address and the
// same modified fields in the same order, each at the same address with the same contents,
// except that a field the recording marks ("*") may hold anything; query replies (AID 88)
// answer one another whatever they hold, since each terminal describes itself. Strict: the
// same bytes.
//
//   MatchResult m = matchRecord(recording.lines[i], came, MatchRule::Loose, follower.terminal());
//   if (!m.matched) depart(m.why, m.expected, m.came);
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "recording/recording.h"
#include "tn3270/terminal.h"

namespace recording {

enum class MatchRule : uint8_t { Loose, Strict };

struct MatchResult {
  bool matched = false;
  std::string why;  // what differs, when it does: "another AID", "field 2,17 differs", ...
  // The records in the trace's words, non-display contents as "(hidden)" without their
  // length: the recorded one with its marks as "*", and the terminal's.
  std::string expected;
  std::string came;
};

// `terminal` holds the screen both records were typed on (for the words and addresses).
MatchResult matchRecord(const RecordLine& expected, std::span<const uint8_t> came, MatchRule rule,
                        const tn3270::Terminal& terminal);

}  // namespace recording
