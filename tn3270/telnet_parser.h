// The receive side of Telnet as a pure tokenizer: bytes in, in any chunking, events out. It
// does no I/O and keeps no negotiation state, so a socket, a recorded fixture, a fuzzer or the
// demo host's server side can feed it.
//
//   telnet::Parser parser;
//   std::vector<telnet::Event> events;
//   parser.feed(bytes, events);   // IAC IAC un-doubled; a record ends at IAC EOR
//   for (const telnet::Event& e : events) ...
//
// States follow the protocol's names: Data, Iac (after IAC), Verb (after WILL/WONT/DO/DONT,
// waiting for the option), Sb (inside IAC SB ... IAC SE), SbIac (IAC inside SB). A command
// between or inside records is reported at once and leaves the record being collected alone.
// Both buffers have a cap; a record or subnegotiation that outgrows it is dropped whole and
// reported as such, never grown without bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tn3270::telnet {

struct Event {
  enum class Kind : uint8_t {
    Record,          // bytes up to IAC EOR (record mode)
    Text,            // bytes received in stream mode (NVT), as they came
    Negotiation,     // IAC verb option: `command` = WILL/WONT/DO/DONT, `option`
    Subnegotiation,  // IAC SB option data IAC SE: `option`, `data`
    Command,         // any other IAC command (NOP, IP, AO, BREAK, GA, ...): `command`
    Oversize,        // a record (option 0) or subnegotiation (`option`) over the cap, dropped
  };
  Kind kind = Kind::Record;
  uint8_t command = 0;
  uint8_t option = 0;
  std::vector<uint8_t> data;

  bool operator==(const Event&) const = default;
};

class Parser {
 public:
  static constexpr size_t kMaxRecord = 65536;
  static constexpr size_t kMaxSubnegotiation = 4096;

  // Record mode (3270): data collects until IAC EOR. Stream mode (NVT): data is handed out
  // at the end of every feed.
  void setRecordMode(bool on) { recordMode_ = on; }
  bool recordMode() const { return recordMode_; }

  void feed(std::span<const uint8_t> bytes, std::vector<Event>& out);
  // Like feed, but returns after the first negotiation or subnegotiation, with the number of
  // bytes used, so the caller can change the mode before the bytes that follow are read.
  size_t feedUntilNegotiation(std::span<const uint8_t> bytes, std::vector<Event>& out);

 private:
  enum class State : uint8_t { Data, Iac, Verb, Sb, SbIac };

  void dataBytes(std::span<const uint8_t> run);
  void flushText(std::vector<Event>& out);

  State state_ = State::Data;
  bool recordMode_ = true;
  uint8_t verb_ = 0;
  std::vector<uint8_t> record_;
  bool recordOversize_ = false;
  std::vector<uint8_t> sb_;
  bool sbOversize_ = false;
};

}  // namespace tn3270::telnet
