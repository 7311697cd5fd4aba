#include "tn3270/file_transfer_fields.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "tn3270/datastream_codes.h"

namespace tn3270::dft {
namespace {

constexpr uint16_t kRecordNumberHeader = 0x6306;
constexpr uint16_t kNotCompressed = 0xC080;
constexpr uint8_t kBeginData = 0x61;
constexpr uint16_t kErrorHeader = 0x6904;

// Open headers as hosts send them; what their bytes mean beyond the record size is not
// needed by either side.
constexpr uint8_t kOpenDownload[] = {0x01, 0x06, 0x01, 0x01, 0x04, 0x03, 0x0A, 0x0A,
                                     0x00, 0x00, 0x00, 0x00, 0x11, 0x01, 0x01, 0x00,
                                     0x50, 0x05, 0x52, 0x03, 0xF0, 0x03, 0x09};
constexpr uint8_t kOpenUploadHead[] = {0x01, 0x06, 0x01, 0x01, 0x04, 0x03, 0x0A, 0x0A, 0x00,
                                       0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x50, 0x05,
                                       0x52, 0x03, 0xF0, 0x08, 0x06, 0x27, 0x04};
constexpr uint8_t kOpenUploadTail[] = {0x03, 0x09};
constexpr uint8_t kSetCursorParameters[] = {0x01, 0x05, 0x00, 0x06, 0x00,
                                            0x09, 0x05, 0x01, 0x03, 0x00};
constexpr uint8_t kGetParameters[] = {0x01, 0x04, 0x00, 0x80};
constexpr uint8_t kInsertParameters[] = {0x01, 0x05, 0x00, 0x80, 0x00};
constexpr size_t kNameLength = 7;
// 5 header bytes, 25 of kOpenUploadHead, 2 of record size, 2 of kOpenUploadTail and 7 of name make
// 41 (0x29). The record size follows the header and the head, at 5 + 25 = 30, so a longer head
// would move both numbers.
constexpr size_t kOpenUploadLength = 0x29;
constexpr size_t kOpenRecordSizeAt = 30;

uint16_t get16(std::span<const uint8_t> b, size_t at) {
  return uint16_t(b[at] << 8 | b[at + 1]);
}
uint32_t get32(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
void put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
void put32(Bytes& b, uint32_t v) {
  put16(b, v >> 16);
  put16(b, v & 0xFFFF);
}

// Starts a field: LL LL (filled in by finish), D0, the request type.
Bytes begin(uint16_t type, bool inbound) {
  Bytes b;
  if (inbound) b.push_back(ds::kAidStructuredField);
  put16(b, 0);
  b.push_back(kFieldId);
  put16(b, type);
  return b;
}
// inbound must match the value given to begin(), because it tells where the length bytes sit. The
// length counts itself but not the AID, so the 6-byte record of openAck() says 5.
Bytes finish(Bytes b, bool inbound) {
  size_t start = inbound ? 1 : 0;
  size_t length = b.size() - start;
  b[start] = uint8_t(length >> 8);
  b[start + 1] = uint8_t(length);
  return b;
}

// Reads the `C0 80 61 LL LL data` block at `at`; LL LL counts the data plus 5.
std::optional<Bytes> dataBlock(std::span<const uint8_t> f, size_t at) {
  // Three data bytes declare 3 + 5 = 8. A declared length below 5 would put the end of the data
  // before its start, and one past the field would read outside it. Bytes after the block are
  // accepted here.
  if (f.size() < at + 5 || get16(f, at) != kNotCompressed || f[at + 2] != kBeginData) return {};
  size_t declared = get16(f, at + 3);
  if (declared < 5 || at + declared > f.size()) return {};
  return Bytes(f.begin() + ptrdiff_t(at + 5), f.begin() + ptrdiff_t(at + declared));
}

void appendDataBlock(Bytes& b, std::span<const uint8_t> data) {
  put16(b, kNotCompressed);
  b.push_back(kBeginData);
  put16(b, uint32_t(data.size() + 5));
  b.insert(b.end(), data.begin(), data.end());
}

}  // namespace

std::optional<HostRequest> parseHostRequest(std::span<const uint8_t> field) {
  if (field.size() < 5 || field[2] != kFieldId) return {};
  size_t length = get16(field, 0);
  // A zero length stands for the rest of the span. Bytes past a given length are cut off, so that
  // an Open's name is looked up from the true end of the field.
  if (length == 0) length = field.size();
  if (length < 5 || length > field.size()) return {};
  field = field.first(length);
  HostRequest r;
  switch (get16(field, 3)) {
    case kOpen: {
      if (length < 5 + kNameLength) return {};
      r.kind = HostRequest::Kind::Open;
      const char* name = reinterpret_cast<const char*>(field.data() + length - kNameLength);
      r.message = std::memcmp(name, kMessageName, 6) == 0;  // "FT:MSG", blank or not
      // Shorter Opens, such as the 35-byte ones openRequest() builds without a record size, leave
      // recordSize at its default.
      if (length >= kOpenUploadLength) r.recordSize = get16(field, kOpenRecordSizeAt);
      return r;
    }
    case kSetCursor:
      r.kind = HostRequest::Kind::SetCursor;
      return r;
    case kGet:
      r.kind = HostRequest::Kind::Get;
      return r;
    case kInsert:
      r.kind = HostRequest::Kind::Insert;
      return r;
    case kClose:
      r.kind = HostRequest::Kind::Close;
      return r;
    case kDataInsert: {
      std::optional<Bytes> data = dataBlock(field, 5);
      if (!data) return {};
      r.kind = HostRequest::Kind::DataInsert;
      r.data = std::move(*data);
      return r;
    }
    default:
      return {};
  }
}

std::optional<ClientReply> parseClientReply(std::span<const uint8_t> record) {
  if (record.size() < 6 || record[0] != ds::kAidStructuredField) return {};
  std::span<const uint8_t> f = record.subspan(1);
  // Stricter than parseHostRequest(): the length has to equal the number of bytes after the AID,
  // so a zero length or trailing bytes are refused.
  if (f[2] != kFieldId || get16(f, 0) != f.size()) return {};
  ClientReply r;
  uint16_t type = get16(f, 3);
  if (type == kOpenAck || type == kCloseAck) {
    r.kind = type == kOpenAck ? ClientReply::Kind::OpenAck : ClientReply::Kind::CloseAck;
    return r;
  }
  // An error reply keeps the high byte of the request it answers and has kErrorReply as its low
  // byte, as errorReply() builds it. The field is 5 + 2 + 2 = 9 bytes long.
  if ((type & 0xFF) == kErrorReply) {
    if (f.size() != 9 || get16(f, 5) != kErrorHeader) return {};
    r.kind = ClientReply::Kind::Error;
    r.request = uint8_t(type >> 8);
    r.error = get16(f, 7);
    return r;
  }
  if (type != kGetReply && type != kInsertAck) return {};
  // 5 header bytes, 2 of record number header and 4 of number make 11, where an insert ack ends
  // and the data block of a Get reply starts.
  if (f.size() < 11 || get16(f, 5) != kRecordNumberHeader) return {};
  r.recordNumber = get32(f, 7);
  if (type == kInsertAck) {
    if (f.size() != 11) return {};
    r.kind = ClientReply::Kind::InsertAck;
    return r;
  }
  std::optional<Bytes> data = dataBlock(f, 11);
  if (!data || 11 + 5 + data->size() != f.size()) return {};
  r.kind = ClientReply::Kind::GetReply;
  r.data = std::move(*data);
  return r;
}

// Takes the field without the AID byte. Parts that are too short or malformed come out as ? and an
// unknown type as its hex number, so even a broken field gives a line of text.
std::string describe(std::span<const uint8_t> f) {
  std::string out = "FileTransfer ";
  if (f.size() < 5) return out + "(cut short)";
  uint16_t type = get16(f, 3);
  auto recordNumber = [&] {
    return f.size() >= 11 ? std::to_string(get32(f, 7)) : std::string("?");
  };
  switch (type) {
    case kOpen:
      if (std::optional<HostRequest> r = parseHostRequest(f)) {
        if (r->message) return out + "Open(FT:MSG)";
        if (r->recordSize != 0)
          return out + "Open(FT:DATA, record size " + std::to_string(r->recordSize) + ")";
        return out + "Open(FT:DATA)";
      }
      return out + "Open(?)";
    case kOpenAck:
      return out + "OpenAck";
    case kSetCursor:
      return out + "SetCursor";
    case kGet:
      return out + "Get";
    case kInsert:
      return out + "Insert";
    case kClose:
      return out + "Close";
    case kCloseAck:
      return out + "CloseAck";
    case kInsertAck:
      return out + "InsertAck(record " + recordNumber() + ")";
    case kDataInsert: {
      std::optional<Bytes> data = dataBlock(f, 5);
      return out + "DataInsert(" + (data ? std::to_string(data->size()) : std::string("?")) +
             " bytes)";
    }
    case kGetReply: {
      std::optional<Bytes> data = dataBlock(f, 11);
      return out + "GetReply(record " + recordNumber() + ", " +
             (data ? std::to_string(data->size()) : std::string("?")) + " bytes)";
    }
    default:
      break;
  }
  if ((type & 0xFF) == kErrorReply && f.size() >= 9) {
    uint16_t error = get16(f, 7);
    const char* what = error == kErrorEndOfFile       ? "end of file"
                       : error == kErrorCommandFailed ? "command failed"
                                                      : "error";
    return out +
           (type >> 8 == 0x46   ? "Get"
            : type >> 8 == 0x47 ? "Insert"
                                : "Request") +
           "Error(" + what + ")";
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", type);
  return out + "request " + hex;
}

Bytes openAck() {
  return finish(begin(kOpenAck, true), true);
}
Bytes closeAck() {
  return finish(begin(kCloseAck, true), true);
}

Bytes insertAck(uint32_t recordNumber) {
  Bytes b = begin(kInsertAck, true);
  put16(b, kRecordNumberHeader);
  put32(b, recordNumber);
  return finish(std::move(b), true);
}

Bytes getReply(uint32_t recordNumber, std::span<const uint8_t> data) {
  Bytes b = begin(kGetReply, true);
  b.reserve(b.size() + 11 + data.size());  // the record number, the block header, the data
  put16(b, kRecordNumberHeader);
  put32(b, recordNumber);
  appendDataBlock(b, data);
  return finish(std::move(b), true);
}

// The end of the file travels as an error reply to Get, so parseClientReply() reports it as
// Kind::Error with kErrorEndOfFile rather than as an empty GetReply.
Bytes getEndOfFile() {
  return errorReply(kGet, kErrorEndOfFile);
}

Bytes errorReply(uint16_t request, uint16_t error) {
  Bytes b = begin(uint16_t((request & 0xFF00) | kErrorReply), true);
  put16(b, kErrorHeader);
  put16(b, error);
  return finish(std::move(b), true);
}

Bytes openRequest(bool message, uint16_t uploadRecordSize) {
  Bytes b = begin(kOpen, false);
  // A message channel Open has no place for a record size and ignores it; for the data channel,
  // zero selects the short form.
  if (uploadRecordSize != 0 && !message) {
    b.insert(b.end(), std::begin(kOpenUploadHead), std::end(kOpenUploadHead));
    put16(b, uploadRecordSize);
    b.insert(b.end(), std::begin(kOpenUploadTail), std::end(kOpenUploadTail));
  } else {
    b.insert(b.end(), std::begin(kOpenDownload), std::end(kOpenDownload));
  }
  const char* name = message ? kMessageName : kDataName;
  b.insert(b.end(), name, name + kNameLength);
  return finish(std::move(b), false);
}

Bytes setCursorRequest() {
  Bytes b = begin(kSetCursor, false);
  b.insert(b.end(), std::begin(kSetCursorParameters), std::end(kSetCursorParameters));
  return finish(std::move(b), false);
}

Bytes getRequest() {
  Bytes b = begin(kGet, false);
  b.insert(b.end(), std::begin(kGetParameters), std::end(kGetParameters));
  return finish(std::move(b), false);
}

Bytes insertRequest() {
  Bytes b = begin(kInsert, false);
  b.insert(b.end(), std::begin(kInsertParameters), std::end(kInsertParameters));
  return finish(std::move(b), false);
}

Bytes dataInsertRequest(std::span<const uint8_t> data) {
  // The block starts right after the 5-byte header, where parseHostRequest() looks for it; a Get
  // reply has it at 11 instead.
  Bytes b = begin(kDataInsert, false);
  appendDataBlock(b, data);
  return finish(std::move(b), false);
}

Bytes closeRequest() {
  return finish(begin(kClose, false), false);
}

}  // namespace tn3270::dft
