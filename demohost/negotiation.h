// The server side of telnet negotiation for TN3270: it offers TN3270E first and falls back to
// classic TN3270 (TERMINAL-TYPE, then BINARY and END-OF-RECORD both ways) when the client
// refuses it. It takes the tokenizer's events and appends its answers to a byte vector; it
// does no I/O.
//
//   ServerNegotiation n(pool);
//   n.begin(out);                        // IAC DO TN3270E
//   for (auto& e : events) n.handle(e, out);
//   if (n.state() == ServerNegotiation::State::Ready) ...
//
// Option bookkeeping is the shared OptionState: a request is answered only when it changes an
// option's state, so two peers cannot loop. Options other than the ones TN3270 needs are
// refused; DO TIMING-MARK is answered WILL TIMING-MARK, as a mark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demohost/lu_pool.h"
#include "demohost/terminal_type.h"
#include "tn3270/option_state.h"
#include "tn3270/telnet_parser.h"

namespace demohost {

// TN3270E functions the host agrees to.
struct Functions {
  bool bindImage = false;
  bool responses = false;
  bool sysreq = false;
};

class ServerNegotiation {
 public:
  enum class State { Negotiating, Ready, Failed };
  enum class Mode { Classic, Tn3270e };

  explicit ServerNegotiation(LuPool& pool);
  ~ServerNegotiation();
  ServerNegotiation(const ServerNegotiation&) = delete;
  ServerNegotiation& operator=(const ServerNegotiation&) = delete;

  void begin(std::vector<uint8_t>& out);
  // Offers classic TN3270 (TERMINAL-TYPE) from the start instead of TN3270E.
  void beginClassic(std::vector<uint8_t>& out) { startClassic(out); }
  // Negotiation, Subnegotiation and Command events; records and text are not its business.
  void handle(const tn3270::telnet::Event& event, std::vector<uint8_t>& out);

  State state() const { return state_; }
  Mode mode() const { return mode_; }
  const TerminalType& terminal() const { return terminal_; }
  const std::string& luName() const { return lu_; }
  const Functions& functions() const { return functions_; }
  const std::string& failure() const { return failure_; }
  // "TN3270E IBM-3278-4-E LU DEMOLU01 functions BIND-IMAGE RESPONSES SYSREQ"
  std::string describe() const;

 private:
  void negotiation(uint8_t verb, uint8_t option, std::vector<uint8_t>& out);
  bool wanted(uint8_t option) const;
  bool accepts(uint8_t verb, uint8_t option) const;
  void hisOptionOn(uint8_t option, std::vector<uint8_t>& out);
  void hisOptionOff(uint8_t option, bool wasOn, std::vector<uint8_t>& out);
  void terminalTypeIs(const std::vector<uint8_t>& data, std::vector<uint8_t>& out);
  void tn3270eSubnegotiation(const std::vector<uint8_t>& data, std::vector<uint8_t>& out);
  void deviceTypeRequest(const std::vector<uint8_t>& data, std::vector<uint8_t>& out);
  void functionsRequest(const std::vector<uint8_t>& data, bool isIs, std::vector<uint8_t>& out);
  void startClassic(std::vector<uint8_t>& out);
  void checkClassicReady();
  void fail(std::string why);
  void releaseLu();

  LuPool& pool_;
  State state_ = State::Negotiating;
  Mode mode_ = Mode::Tn3270e;
  tn3270::telnet::OptionState options_;
  bool deviceAssigned_ = false;
  bool classicStarted_ = false;
  bool terminalTypeKnown_ = false;
  int functionRounds_ = 0;
  TerminalType terminal_;
  std::string lu_;
  Functions functions_;
  std::string failure_;
};

}  // namespace demohost
