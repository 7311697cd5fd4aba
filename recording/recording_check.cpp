#include "recording/recording_check.h"

#include <cstdio>

#include "recording/inbound_fields.h"
#include "recording/screen_follower.h"
#include "tn3270/trace_decode.h"

namespace recording {

namespace {

std::string when(const RecordLine& l) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "line %zu (+%llu.%03llu)", l.lineNumber,
                static_cast<unsigned long long>(l.offsetMs / 1000),
                static_cast<unsigned long long>(l.offsetMs % 1000));
  return buf;
}

// Why a terminal record cannot have come from the screen, or nothing.
std::string inboundProblem(const RecordLine& l, const tn3270::Screen& screen) {
  if (l.bytes.empty() && l.marks.empty()) return "an empty terminal record";
  InboundShape s = inboundShape(l.bytes);
  if (s.structuredField) return {};
  if (s.cursor && *s.cursor >= screen.size())
    return "the cursor address " + std::to_string(*s.cursor) + " is past the screen's end";
  for (const InboundField& f : s.fields) {
    if (f.address >= screen.size())
      return "a field address " + std::to_string(f.address) + " is past the screen's end";
  }
  return {};
}

}  // namespace

CheckReport checkRecording(const Recording& r) {
  CheckReport report;
  ScreenFollower follower(r);
  bool terminalsTurn = false;
  size_t lastClient = 0;
  auto problem = [&](const RecordLine& l, std::string why) {
    report.problems.push_back({l.lineNumber, std::move(why)});
  };
  for (const RecordLine& l : r.lines) {
    if (l.direction == Direction::Host) {
      ScreenFollower::Applied a = follower.host(l);
      if (!a.screenData) continue;
      if (a.verdict != tn3270::Verdict::Ok)
        problem(l, "the host record does not apply: " + (a.problem.empty() ? a.words : a.problem));
      if (a.terminalsTurn) terminalsTurn = true;
      if (a.screenChanged) {
        report.text += "screen after " + when(l) + ":\n";
        report.text += screenText(follower.terminal());
      }
    } else if (l.direction == Direction::Client) {
      if (!follower.screenData(l)) continue;
      const tn3270::Terminal& t = follower.terminal();
      report.text += when(l) + " client: ";
      report.text += tn3270::decodeInbound(l.bytes, t.screen, *t.codePage) + "\n";
      std::string why = inboundProblem(l, t.screen);
      if (!why.empty()) {
        problem(l, why);
      } else if (!terminalsTurn) {
        problem(l, lastClient ? "the terminal sends again before the host answered line " +
                                    std::to_string(lastClient)
                              : "the terminal sends before the host has let it");
      }
      follower.client(l);
      terminalsTurn = false;
      lastClient = l.lineNumber;
    }
  }
  switch (r.ended) {
    case Ender::Host:
      report.text += "the host closed the connection: a replay closes after the last record\n";
      break;
    case Ender::Terminal:
      report.text += "the terminal closed the connection: a replay waits for it to close\n";
      break;
    case Ender::Unknown:
      report.text += "who closed the connection is not told: a replay waits for the terminal\n";
      break;
  }
  return report;
}

}  // namespace recording
