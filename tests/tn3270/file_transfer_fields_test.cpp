/*
 * Pins down the structured fields that carry a file transfer between host and client, at the level
 * of single bytes. Builders for both sides are compared with literal byte strings, then their
 * output is fed to the parser of the opposite side. Host requests start with a two-byte length,
 * while client records put the AID 0x88 before it. Cut or inconsistent fields must be refused by
 * the parsers, whereas describe still finds words for them.
 */
#include "tn3270/file_transfer_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace tn3270::dft {
namespace {

// Takes the head by value, so the caller's bytes stay as they were and the extended copy is
// returned.
Bytes withText(Bytes head, const std::string& text) {
  head.insert(head.end(), text.begin(), text.end());
  return head;
}

// Client answers byte for byte, as emulators send them.
TEST(DftFields, ClientAnswersHaveTheKnownLayout) {
  // The length after the AID counts itself but not the AID: 00 05 D0 00 09 is five bytes.
  EXPECT_EQ(openAck(), (Bytes{0x88, 0x00, 0x05, 0xD0, 0x00, 0x09}));
  EXPECT_EQ(closeAck(), (Bytes{0x88, 0x00, 0x05, 0xD0, 0x41, 0x09}));
  // The record number is four bytes, high byte first.
  EXPECT_EQ(insertAck(1), (Bytes{0x88, 0x00, 0x0B, 0xD0, 0x47, 0x05, 0x63, 0x06, 0, 0, 0, 1}));
  EXPECT_EQ(getEndOfFile(), (Bytes{0x88, 0x00, 0x09, 0xD0, 0x46, 0x08, 0x69, 0x04, 0x22, 0x00}));
  EXPECT_EQ(errorReply(kDataInsert, kErrorCommandFailed),
            (Bytes{0x88, 0x00, 0x09, 0xD0, 0x47, 0x08, 0x69, 0x04, 0x01, 0x00}));
  // Two lengths are nested here. The outer 0x12 is 18, the whole field without the AID; the inner
  // 7 is the five bytes from C0 through the length itself, plus the two data bytes.
  EXPECT_EQ(getReply(0x01020304, Bytes{'a', 'b'}),
            (Bytes{0x88, 0x00, 0x12, 0xD0, 0x46, 0x05, 0x63, 0x06, 1, 2, 3, 4, 0xC0, 0x80, 0x61,
                   0x00, 0x07, 'a', 'b'}));
}

// The host's Open for an upload, as a TSO host sent it to s3270.
TEST(DftFields, ReadsAHostUploadOpen) {
  // The length 0x29 is 41: 34 bytes of head and the seven letters of FT:DATA. The record size
  // stands in the head as 3F EF, high byte first.
  Bytes open = withText({0x00, 0x29, 0xD0, 0x00, 0x12, 0x01, 0x06, 0x01, 0x01, 0x04, 0x03, 0x0A,
                         0x0A, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x50, 0x05, 0x52,
                         0x03, 0xF0, 0x08, 0x06, 0x27, 0x04, 0x3F, 0xEF, 0x03, 0x09},
                        "FT:DATA");
  std::optional<HostRequest> r = parseHostRequest(open);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->kind, HostRequest::Kind::Open);
  EXPECT_FALSE(r->message);
  EXPECT_EQ(r->recordSize, 0x3FEF);
  // The builder must give the same bytes, so the demo host's side and a real host's agree.
  EXPECT_EQ(openRequest(false, 0x3FEF), open);
}

TEST(DftFields, ReadsTheHostsMessage) {
  std::string text = "TRANS03 File transfer complete$";
  // The field has ten bytes before the text, and the inner length counts five of them. With 31
  // characters the two lengths are 41 and 36; both must stay below 256, since one byte is written
  // for each.
  Bytes field = withText({0x00, uint8_t(10 + text.size()), 0xD0, 0x47, 0x04, 0xC0, 0x80, 0x61, 0x00,
                          uint8_t(5 + text.size())},
                         text);
  std::optional<HostRequest> r = parseHostRequest(field);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->kind, HostRequest::Kind::DataInsert);
  EXPECT_EQ(std::string(r->data.begin(), r->data.end()), text);
  EXPECT_EQ(dataInsertRequest(r->data), field);
}

// The two Open requests differ by the message flag, which tells the parser's caller whether file
// data or the host's closing message will follow.
TEST(DftFields, HostRequestsReadBack) {
  struct Case {
    Bytes field;
    HostRequest::Kind kind;
    bool message;
  } cases[] = {
      {openRequest(false, 0), HostRequest::Kind::Open, false},
      {openRequest(true, 0), HostRequest::Kind::Open, true},
      {setCursorRequest(), HostRequest::Kind::SetCursor, false},
      {getRequest(), HostRequest::Kind::Get, false},
      {insertRequest(), HostRequest::Kind::Insert, false},
      {closeRequest(), HostRequest::Kind::Close, false},
  };
  for (const Case& c : cases) {
    std::optional<HostRequest> r = parseHostRequest(c.field);
    ASSERT_TRUE(r) << int(c.kind);
    EXPECT_EQ(r->kind, c.kind);
    EXPECT_EQ(r->message, c.message);
    // The first two bytes, high byte first, must equal the size of the whole field.
    EXPECT_EQ(size_t(c.field[0] << 8 | c.field[1]), c.field.size());
  }
  EXPECT_EQ(getRequest(), (Bytes{0x00, 0x09, 0xD0, 0x46, 0x11, 0x01, 0x04, 0x00, 0x80}));
  EXPECT_EQ(closeRequest(), (Bytes{0x00, 0x05, 0xD0, 0x41, 0x12}));
}

TEST(DftFields, ClientAnswersReadBack) {
  // With 300 bytes the lengths no longer fit in one byte, so both bytes of each are exercised: the
  // inner one is 305, or 01 31.
  Bytes data(300, 0x5A);
  std::optional<ClientReply> r = parseClientReply(getReply(7, data));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->kind, ClientReply::Kind::GetReply);
  EXPECT_EQ(r->recordNumber, 7u);
  EXPECT_EQ(r->data, data);

  r = parseClientReply(insertAck(9));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->kind, ClientReply::Kind::InsertAck);
  EXPECT_EQ(r->recordNumber, 9u);

  r = parseClientReply(getEndOfFile());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->kind, ClientReply::Kind::Error);
  // An error reply carries the code of the request it refuses, here the Get, so the end of a file
  // arrives as a failed Get.
  EXPECT_EQ(r->request, 0x46);
  EXPECT_EQ(r->error, kErrorEndOfFile);

  EXPECT_EQ(parseClientReply(openAck())->kind, ClientReply::Kind::OpenAck);
  EXPECT_EQ(parseClientReply(closeAck())->kind, ClientReply::Kind::CloseAck);
}

// Every field cut short anywhere is refused, never read past its end.
TEST(DftFields, TruncatedFieldsAreRefused) {
  for (const Bytes& whole :
       {dataInsertRequest(Bytes{1, 2, 3}), openRequest(true, 0), getRequest()}) {
    // The loop tries each proper prefix, from the empty one to the field less its last byte.
    for (size_t n = 0; n < whole.size(); ++n) {
      EXPECT_FALSE(parseHostRequest(std::span(whole).first(n))) << n;
    }
  }
  for (const Bytes& whole : {getReply(1, Bytes{1, 2, 3}), insertAck(1), getEndOfFile()}) {
    for (size_t n = 0; n < whole.size(); ++n) {
      EXPECT_FALSE(parseClientReply(std::span(whole).first(n))) << n;
    }
  }
}

TEST(DftFields, DataLengthBeyondTheFieldIsRefused) {
  Bytes field = dataInsertRequest(Bytes{1, 2, 3});
  // Byte 9 is the low byte of the inner length, which was 8 for three data bytes.
  field[9] = 0x20;  // claims 27 data bytes
  EXPECT_FALSE(parseHostRequest(field));
  field = dataInsertRequest(Bytes{1, 2, 3});
  field[9] = 0x04;  // shorter than its own header
  EXPECT_FALSE(parseHostRequest(field));
  // The third byte is 0x81 where file-transfer fields have 0xD0; the rest matches a Close.
  Bytes other = {0x00, 0x05, 0x81, 0x41, 0x12};  // not a file-transfer field
  EXPECT_FALSE(parseHostRequest(other));
}

// The field of a client record (which starts with the AID).
Bytes withoutAid(const Bytes& record) {
  // Needs a record of at least one byte. describe expects the length first, as in a host's field.
  return Bytes(record.begin() + 1, record.end());
}

// A record size of 0 is left out of the words. An unknown request is shown by its code in hex, and
// a field too short to hold a code still gets a description.
TEST(DftFields, DescribesFieldsInWords) {
  struct Case {
    Bytes field;
    const char* words;
  } cases[] = {
      {openRequest(false, 0x3FEF), "FileTransfer Open(FT:DATA, record size 16367)"},
      {openRequest(false, 0), "FileTransfer Open(FT:DATA)"},
      {openRequest(true, 0), "FileTransfer Open(FT:MSG)"},
      {getRequest(), "FileTransfer Get"},
      {dataInsertRequest(Bytes(28, 1)), "FileTransfer DataInsert(28 bytes)"},
      {withoutAid(getReply(3, Bytes(5, 1))), "FileTransfer GetReply(record 3, 5 bytes)"},
      {withoutAid(getEndOfFile()), "FileTransfer GetError(end of file)"},
      {withoutAid(errorReply(kDataInsert, kErrorCommandFailed)),
       "FileTransfer InsertError(command failed)"},
      {withoutAid(insertAck(2)), "FileTransfer InsertAck(record 2)"},
      {Bytes{0x00, 0x05, 0xD0, 0x12, 0x34}, "FileTransfer request 1234"},
      {Bytes{0x00, 0x05, 0xD0}, "FileTransfer (cut short)"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(c.field), c.words);
}

}  // namespace
}  // namespace tn3270::dft
