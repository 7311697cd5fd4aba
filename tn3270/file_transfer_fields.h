#pragma once
// The structured fields of IND$FILE in DFT mode (structured field ID D0), both ways.
//
// Every field is `LL LL D0 RR RR ...`: LL LL counts the whole field, RR RR names the request
// or reply. The host's requests travel in a Write Structured Field record; each client answer
// is one inbound record of its own, AID 88 followed by one field.
//
//   std::optional<HostRequest> r = parseHostRequest(field);   // field starts at LL LL
//   if (r && r->kind == HostRequest::Kind::Get) send(getReply(recordNumber, chunk));
//
// The host side (the demo host) builds requests with the open..closeRequest functions and
// reads the client's answers with parseClientReply.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tn3270::dft {

using Bytes = std::vector<uint8_t>;

inline constexpr uint8_t kFieldId = 0xD0;
// The DDM buffer a terminal reports in both limits of its DDM query reply, and so the
// largest file-transfer record each way: 16384 unless the session sets it, from 256 (room for
// data past the headers) to 32767 (the limits are 16-bit; common emulators allow no more).
inline constexpr uint16_t kDefaultBufferSize = 16384;
inline constexpr uint16_t kSmallestBufferSize = 256;
inline constexpr uint16_t kLargestBufferSize = 32767;

// Request and reply types (RR RR).
inline constexpr uint16_t kOpen = 0x0012;
inline constexpr uint16_t kOpenAck = 0x0009;
inline constexpr uint16_t kSetCursor = 0x4511;
inline constexpr uint16_t kGet = 0x4611;
inline constexpr uint16_t kGetReply = 0x4605;
inline constexpr uint16_t kInsert = 0x4711;
inline constexpr uint16_t kDataInsert = 0x4704;
inline constexpr uint16_t kInsertAck = 0x4705;
inline constexpr uint16_t kClose = 0x4112;
inline constexpr uint16_t kCloseAck = 0x4109;
inline constexpr uint8_t kErrorReply = 0x08;  // low byte of an error answer to any request

// Error codes in an error answer.
inline constexpr uint16_t kErrorEndOfFile = 0x2200;      // Get past the end of the file
inline constexpr uint16_t kErrorCommandFailed = 0x0100;  // the client gives up

// The two names an Open carries (in ASCII, as the host sends them).
inline constexpr const char* kDataName = "FT:DATA";
inline constexpr const char* kMessageName = "FT:MSG ";

// A request from the host.
struct HostRequest {
  enum class Kind : uint8_t { Open, SetCursor, Get, Insert, DataInsert, Close };
  Kind kind = Kind::Open;
  bool message = false;     // Open: the message channel (FT:MSG), not the file (FT:DATA)
  uint16_t recordSize = 0;  // Open for an upload: the largest data the host takes per Get
  Bytes data;               // DataInsert: the data
};

// Parses one field that starts at LL LL and holds ID D0. Returns nothing for a field that is
// not a file-transfer field, is cut short, or names a request this client does not know.
std::optional<HostRequest> parseHostRequest(std::span<const uint8_t> field);

// An answer from the client.
struct ClientReply {
  enum class Kind : uint8_t { OpenAck, GetReply, InsertAck, CloseAck, Error };
  Kind kind = Kind::OpenAck;
  uint32_t recordNumber = 0;  // GetReply, InsertAck
  Bytes data;                 // GetReply
  uint8_t request = 0;        // Error: high byte of the request it answers (46 Get, 47 Insert)
  uint16_t error = 0;         // Error: kErrorEndOfFile or kErrorCommandFailed
};

// Parses one inbound record (AID 88 then the field). Returns nothing when it is not one
// complete file-transfer answer.
std::optional<ClientReply> parseClientReply(std::span<const uint8_t> record);

// Client answers, each a whole inbound record: AID 88 and one field.
Bytes openAck();
Bytes closeAck();
Bytes insertAck(uint32_t recordNumber);
Bytes getReply(uint32_t recordNumber, std::span<const uint8_t> data);
Bytes getEndOfFile();
Bytes errorReply(uint16_t request, uint16_t error);

// Bytes of a Get reply record besides the data.
inline constexpr size_t kGetReplyOverhead = 1 + 16;

// Host requests, each one structured field (without the WSF command byte).
Bytes openRequest(bool message, uint16_t uploadRecordSize);  // 0 = download or message
Bytes setCursorRequest();
Bytes getRequest();
Bytes insertRequest();
Bytes dataInsertRequest(std::span<const uint8_t> data);
Bytes closeRequest();

// The field in words for the data-stream trace, e.g. "FileTransfer Get" or
// "FileTransfer GetReply(record 3, 16357 bytes)"; field starts at LL LL.
std::string describe(std::span<const uint8_t> field);

// Bytes of a Data Insert field besides the data.
inline constexpr size_t kDataInsertOverhead = 10;

}  // namespace tn3270::dft
