// A recorded TN3270 session as plain data: what the terminal and the host negotiated, then
// every telnet exchange and every 3270 record in the order they went, each with its direction
// and its time from the start. docs/talvor-recording.5 gives the text form that
// recording_parser.h reads and recording_writer.h writes.
//
//   Recording r;
//   r.terminalType = "IBM-3278-2-E";
//   r.tn3270e = true;
//   r.lines.push_back({Direction::Host, 0, tn3270e::Header{}, hex("F5C3...")});
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tn3270/tn3270e_header.h"

namespace recording {

enum class Direction : uint8_t {
  HostTelnet,    // telnet bytes from the host: negotiation, commands
  ClientTelnet,  // telnet bytes from the terminal
  Host,          // a 3270 record from the host
  Client,        // a 3270 record from the terminal
};

struct RecordLine {
  Direction direction = Direction::Host;
  uint64_t offsetMs = 0;  // from the start of the session
  // The TN3270E header of a record in a TN3270E session; nothing otherwise.
  std::optional<tn3270::tn3270e::Header> header;
  // Telnet lines: the bytes as they went on the wire (IAC doubled, IAC SB ... IAC SE whole).
  // Records: the record alone, without its header, IAC not doubled, no IAC EOR.
  std::vector<uint8_t> bytes;
  // Terminal records: the offsets in bytes where a field's contents were replaced by a mark
  // ("*"), which matches any contents at replay. Ascending.
  std::vector<size_t> marks;
  size_t lineNumber = 0;  // the line of the file it was read from; 0 when made in memory

  bool isRecord() const { return direction == Direction::Host || direction == Direction::Client; }
  bool operator==(const RecordLine& other) const {
    return direction == other.direction && offsetMs == other.offsetMs && sameHeader(other) &&
           bytes == other.bytes && marks == other.marks;
  }

 private:
  bool sameHeader(const RecordLine& other) const;
};

// Who closed the connection the recording ends with.
enum class Ender : uint8_t {
  Unknown,   // the file does not say (the recorder was stopped, the connection failed)
  Host,      // the host closed it: a replay closes after the last host record
  Terminal,  // the terminal did: a replay waits for the terminal to close
};

struct Recording {
  std::string terminalType;  // as the terminal named itself: "IBM-3279-2-E"; it gives the model
  std::string lu;            // the LU name the session was bound to; empty when none
  bool tn3270e = false;      // records carry a TN3270E header
  std::vector<std::string> functions;  // TN3270E functions agreed ("BIND-IMAGE", ...)
  bool secretsKept = false;            // non-display fields were written as typed, not masked
  std::vector<RecordLine> lines;
  Ender ended = Ender::Unknown;

  bool operator==(const Recording&) const = default;
};

}  // namespace recording
