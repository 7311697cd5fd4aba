// One terminal connection to the host: telnet negotiation, TN3270E framing, the 3270 records
// both ways, and the demo application. It does no I/O: the server loop feeds it the bytes it
// reads and the time, and writes out what it produces.
//
//   DemoSession s(config, pool, dataSets, "127.0.0.1:40112", log, now);
//   s.receive(bytes, now);                 // any chunking
//   write(s.output()); s.output().clear();
//   if (s.finished()) close();
//
// After an AID the terminal's keyboard stays locked until the reply is written: every reply
// is one record whose WCC restores the keyboard, held back for the configured delay.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "demohost/demo_application.h"
#include "demohost/host_config.h"
#include "demohost/ind_file.h"
#include "demohost/negotiation.h"
#include "demohost/query_reply.h"
#include "demohost/served_session.h"
#include "demohost/start_tls_offer.h"
#include "tn3270/telnet_parser.h"

namespace demohost {

class DemoSession : public ServedSession {
 public:
  // The limit for negotiation; shorter when the configured idle time-out is.
  static constexpr int64_t kNegotiationTimeoutMs = 30000;
  static constexpr int64_t kQueryTimeoutMs = 5000;

  // pool and dataSets are shared by the host's sessions and must outlive this one.
  // With offerStartTls the session asks DO START_TLS before any other negotiation.
  DemoSession(const HostConfig& config, LuPool& pool, UserDataSets& dataSets, std::string peer,
              LogSink log, int64_t now, WallClock clock = {}, bool offerStartTls = false);

  void receive(std::span<const uint8_t> bytes, int64_t now) override;
  void tick(int64_t now) override;
  int64_t deadline() const override;

  std::vector<uint8_t>& output() override { return out_; }
  bool finished() const override { return phase_ == Phase::Ended && !holding_; }
  bool negotiated() const override { return phase_ != Phase::Negotiating; }
  bool tlsDue() const override {
    return offering_ && startTls_.state() == StartTlsOffer::State::Due;
  }
  void tlsStarted() override;

 private:
  enum class Phase { Negotiating, Querying, Running, Ended };
  struct Inbound {
    bool attention = false;  // ATTN or SYSREQ as a telnet command
    std::vector<uint8_t> record;
  };

  void receiveEvents(std::span<const uint8_t> bytes, int64_t now);
  void negotiationEvent(const tn3270::telnet::Event& e, int64_t now);
  void ready(int64_t now);
  void startApplication();
  void pump(int64_t now);
  void process(const Inbound& in, int64_t now);
  void process3270(std::span<const uint8_t> data);
  void apply(const AppReply& reply);
  void startTransfer(const IndFileParse& command);
  // What a TN3270E record asks for when RESPONSES was agreed.
  enum class Response { OnError, Always };
  void send3270(const std::vector<uint8_t>& record, Response response = Response::OnError);
  void sendRecord(uint8_t dataType, std::span<const uint8_t> payload,
                  Response response = Response::OnError);
  void end(const std::string& why);
  void endSession(const std::string& why);
  int64_t idleDeadline() const;
  void log(const std::string& line) const;

  const HostConfig& config_;
  UserDataSets& dataSets_;
  std::string peer_;
  LogSink log_;
  WallClock clock_;
  tn3270::telnet::Parser parser_;
  StartTlsOffer startTls_;
  bool offering_;  // START_TLS offered and not yet started or declined
  ServerNegotiation negotiation_;
  std::string loggedFailure_;
  Phase phase_ = Phase::Negotiating;
  int64_t negotiationDeadline_;
  int64_t lastInput_ = 0;  // when the terminal last sent a record or an attention
  int64_t queryDeadline_ = -1;
  QueryInfo query_;
  bool queried_ = false;
  Display display_;
  std::unique_ptr<DemoApplication> app_;
  bool awaitingBuffer_ = false;
  std::unique_ptr<IndFileTransfer> transfer_;  // the IND$FILE transfer under way
  std::deque<Inbound> queue_;
  bool holding_ = false;
  int64_t heldUntil_ = -1;
  std::vector<uint8_t> held_;
  std::vector<uint8_t> out_;
  uint16_t sequence_ = 0;
};

}  // namespace demohost
