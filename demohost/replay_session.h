// One terminal served from recordings instead of the demo application. It negotiates as the
// recordings did (TN3270E or classic offered first, the recording's LU name handed out), then
// sends the host's records and, for each record the terminal sends, checks that it answers
// the one recorded there (record_match.h); when it does not, the terminal is shown and the
// log is told what was expected and what came, and the session ends. Several recordings:
// the LU name the terminal asks for picks those recorded on it, and the first record that
// matches one of them picks that one (they should share the screens before it). Once the
// recording's records are all sent and answered, a session the host closed when it was
// recorded ends; any other stays until the terminal closes it (or goes idle), and a record
// the terminal sends then is a departure. No I/O.
//
//   ReplaySession s(sources, settings, "127.0.0.1:40112", log, now);
//   s.receive(bytes, now);
//   write(s.output()); s.output().clear();
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "demohost/host_config.h"
#include "demohost/lu_pool.h"
#include "demohost/negotiation.h"
#include "demohost/served_session.h"
#include "recording/record_match.h"
#include "recording/recording.h"
#include "recording/screen_follower.h"
#include "tn3270/telnet_parser.h"

namespace demohost {

struct ReplaySource {
  std::string name;  // the file it was read from
  recording::Recording recording;
};

struct ReplaySettings {
  recording::MatchRule rule = recording::MatchRule::Loose;
  bool paceRecorded = false;  // keep the recorded time between the terminal's and the host's
  int64_t idleMs = 0;         // a session without input this long ends; 0: never
};

class ReplaySession : public ServedSession {
 public:
  static constexpr int64_t kNegotiationTimeoutMs = 30000;
  // After a departure the screen stays up this long, or until the terminal sends again.
  static constexpr int64_t kDepartureShownMs = 10000;

  // sources must outlive the session and hold at least one recording.
  ReplaySession(const std::vector<ReplaySource>& sources, ReplaySettings settings, std::string peer,
                LogSink log, int64_t now);

  void receive(std::span<const uint8_t> bytes, int64_t now) override;
  void tick(int64_t now) override;
  int64_t deadline() const override;
  std::vector<uint8_t>& output() override { return out_; }
  bool finished() const override { return phase_ == Phase::Ended && pending_.empty(); }
  bool negotiated() const override { return phase_ != Phase::Negotiating; }

 private:
  enum class Phase { Negotiating, Running, Departed, Ended };
  struct Candidate {
    const ReplaySource* source;
    size_t position = 0;  // the next line to take
    recording::ScreenFollower follower;
  };
  struct Pending {
    int64_t due;
    const recording::RecordLine* line;
  };

  void receiveEvents(std::span<const uint8_t> bytes, int64_t now);
  void negotiationEvent(const tn3270::telnet::Event& e, int64_t now);
  void ready(int64_t now);
  // Takes the candidate's lines up to the next terminal record it expects; the leader's host
  // records are queued to be sent, timed from `from` when the recorded pace is kept.
  void advance(Candidate& c, bool leader, int64_t from, uint64_t recordedFrom);
  bool sendable(const recording::RecordLine& line) const;
  bool expected(const recording::RecordLine& line) const;
  void inbound(std::vector<uint8_t> record, int64_t now);
  void depart(const Candidate& c, const recording::MatchResult& m, int64_t now);
  void sendDue(int64_t now);
  void sendRecord(const recording::RecordLine& line);
  void end(const std::string& why);
  int64_t idleDeadline() const;
  void log(const std::string& line) const;

  const std::vector<ReplaySource>& sources_;
  ReplaySettings settings_;
  std::string peer_;
  LogSink log_;
  LuPool pool_;  // this session's own: a recording's LU is everyone's at once
  ServerNegotiation negotiation_;
  tn3270::telnet::Parser parser_;
  std::string requestedLu_;
  Phase phase_ = Phase::Negotiating;
  int64_t negotiationDeadline_;
  int64_t departedUntil_ = -1;
  int64_t lastInput_;
  bool allSent_ = false;               // the recording has ended, the session left to the terminal
  std::vector<Candidate> candidates_;  // the first leads: its host records are sent
  std::deque<Pending> pending_;
  std::vector<uint8_t> out_;
  uint16_t sequence_ = 0;
};

}  // namespace demohost
