// The client side of one TN3270(E) connection without the connection itself. It ties the
// pieces together: the Telnet tokenizer, the Negotiator, the TN3270E records (tn3270e_header),
// the 3270 data stream (applyOutbound, traced as it is applied), the BIND's screen sizes
// (screen_sizes), the SSCP-LU screen (sscp_lu), Attn and SysReq (attention), the file-transfer
// routing (transfer_route), the keyboard and the OIA. Bytes from the host go in; bytes for the
// host come out; the session around it owns the socket, the thread and the lock.
//
//   ClientProtocol p(options);
//   p.connected(false);
//   std::vector<uint8_t> out;
//   p.receive(bytesFromHost, out);   // answers negotiation, applies writes, answers reads
//   p.press(Key::Enter, out);        // the AID record, ready for the socket
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tn3270/file_transfer.h"
#include "tn3270/keys.h"
#include "tn3270/negotiator.h"
#include "tn3270/oia.h"
#include "tn3270/session_options.h"
#include "tn3270/snapshot.h"
#include "tn3270/sscp_lu.h"
#include "tn3270/telnet_parser.h"
#include "tn3270/terminal.h"
#include "tn3270/trace.h"
#include "tn3270/wire_tap.h"

namespace tn3270 {

class ClientProtocol {
 public:
  explicit ClientProtocol(const SessionOptions& options);

  // Not owned; may be null (no trace).
  void setTrace(Trace* trace) { trace_ = trace; }
  // Told every byte from the host and to it (not owned; may be null).
  void setWireTap(WireTap* tap) { tap_ = tap; }
  // The IND$FILE transfer the host's file-transfer fields go to (not owned); null when none
  // runs, and then the fields are only traced.
  void setTransfer(FileTransfer* transfer) { transfer_ = transfer; }
  // An answer the transfer held (FileTransfer::resume), to the host now.
  void sendTransferAnswer(std::span<const uint8_t> answer, std::vector<uint8_t>& out);

  void connected(bool tls);
  // Stops early, leaving the rest unread, once tlsDue() or failure() says so.
  void receive(std::span<const uint8_t> bytes, std::vector<uint8_t>& out);
  // START_TLS was agreed: the session must turn the connection TLS before it reads on, then
  // call tlsStarted(), after which negotiation starts again inside TLS.
  bool tlsDue() const { return negotiator_.tlsDue(); }
  void tlsStarted();
  // Why the connection cannot go on (starttls=require unmet); empty while it can.
  const std::string& failure() const { return negotiator_.failure(); }
  void disconnected(const std::string& reason);
  // The host ended the connection. When it did so while negotiating, after an LU of the list
  // was asked for, that LU counts as refused; true when another remains, for the session to
  // connect again (and call connected()) to ask for it.
  bool luRefusedByClose();
  // Once every LU of the list was refused: which, and how, for the session's end; else empty.
  std::string luFailure() const;
  // A Telnet NOP, for a connection that has been quiet a while.
  void keepAlive(std::vector<uint8_t>& out);

  InputStatus type(std::string_view text);
  InputStatus press(Key key, std::vector<uint8_t>& out);
  InputStatus moveCursor(uint16_t address);
  InputStatus putText(uint16_t address, std::string_view text);
  InputStatus putField(uint16_t address, std::string_view text);
  // The host bytes of text written position for position: each local byte through the code
  // page, and on a double-byte page two bytes of its PC encoding as the double byte they are.
  std::vector<uint8_t> hostBytes(std::string_view text) const;

  const Terminal& terminal() const { return terminal_; }
  const Oia& oia() const { return oia_; }
  uint64_t screenUpdates() const { return screenUpdates_; }
  uint64_t oiaUpdates() const { return oiaUpdates_; }
  void fillSnapshot(Snapshot& s) const;

 private:
  NegotiatorConfig negotiatorConfig(bool tls) const;
  void handle(const telnet::Event& e, std::vector<uint8_t>& out);
  void onRecord(std::span<const uint8_t> record, std::vector<uint8_t>& out);
  void onTn3270eRecord(std::span<const uint8_t> record, std::vector<uint8_t>& out);
  // Applies a 3270 write; returns its verdict (and sends any reply).
  struct Applied;
  Applied applyHostData(std::span<const uint8_t> data, std::vector<uint8_t>& out);
  void sendRecord(std::span<const uint8_t> payload, std::vector<uint8_t>& out,
                  uint8_t dataType = 0x00);
  InputStatus pressOnSscpLu(Key key, std::vector<uint8_t>& out);
  void sendResponse(uint16_t seq, bool positive, uint8_t code, std::vector<uint8_t>& out);
  void updateMode();
  // The keyboard lock changes from two sides. The host's changes (connect, disconnect, a
  // restore, the wait after query replies, UNBIND) go through hostLock and count as OIA
  // updates. The application's own (an AID key sent, a key refused), made here through
  // ownLock or by the keyboard rules (keyboard.cpp), count in neither counter, as typing does:
  // a wait for the host must not end on them.
  void hostLock(Lock lock);
  void ownLock(Lock lock, OperatorError error = OperatorError::None);
  InputStatus gate(bool allowBusy) const;

  SessionOptions options_;
  std::vector<std::string> lus_;    // the LU list of the options
  size_t luStart_ = 0;              // the first name the next connection asks for
  std::vector<LuRefusal> refused_;  // by the hosts of the connections before this one
  Trace* trace_ = nullptr;
  WireTap* tap_ = nullptr;
  FileTransfer* transfer_ = nullptr;
  telnet::Parser parser_;
  Negotiator negotiator_;
  Terminal terminal_;
  Oia oia_;
  NegotiatedMode mode_ = NegotiatedMode::Negotiating;
  bool bound_ = false;
  bool sscp_ = false;  // the SSCP-LU session owns the screen
  SscpLuScreen sscpScreen_;
  bool sawText_ = false;
  uint16_t sendSequence_ = 0;
  uint64_t screenUpdates_ = 0;
  uint64_t alarms_ = 0;
  uint64_t oiaUpdates_ = 0;
  Traffic traffic_;
  std::vector<telnet::Event> events_;
};

}  // namespace tn3270
