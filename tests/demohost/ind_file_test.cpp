// The host side of IND$FILE against the engine's client side, both state machines joined in
// memory: what one sends, the other gets.
#include "demohost/ind_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/memory_transfer_file.h"
#include "tn3270/codepage.h"
#include "tn3270/file_transfer.h"

namespace demohost {
namespace {

// A file in memory that can cancel the client's transfer after a read.
class MemoryFile : public testsupport::MemoryTransferFile {
 public:
  using MemoryTransferFile::MemoryTransferFile;
  // The cancel lands after the bytes have been read but before the client gets them back, so it
  // strikes in the middle of an upload step. The read itself still succeeds.
  std::optional<size_t> read(std::span<uint8_t> buffer) override {
    std::optional<size_t> n = MemoryTransferFile::read(buffer);
    if (cancelAfterRead && client) client->cancel();
    return n;
  }
  bool cancelAfterRead = false;
  // Not owned. transfer() points it at its own local client, so it is valid only during that call.
  tn3270::FileTransfer* client = nullptr;
};

// Copies the bytes as they are, with no conversion.
Bytes text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}
// Uses the same default code page that transfer() hands to the client, so the result can be
// compared directly with stored records.
std::string ebcdic(const std::string& s) {
  std::string out;
  for (char c : s) out += char(tn3270::defaultCodePage().host(uint8_t(c)));
  return out;
}

// What one command did on both sides.
struct Result {
  int message = 0;
  bool clientStarted = false;
  tn3270::TransferOutcome outcome;
  size_t largestHostRecord = 0;    // the WSF byte and its fields
  size_t largestClientRecord = 0;  // the AID byte and its field
};

class IndFileTest : public testing::Test {
 protected:
  // bufferSize: the DDM buffer the client reports, and sizes its own records by.
  Result transfer(const std::string& command, MemoryFile& file, bool cancelMidway = false,
                  size_t bufferSize = tn3270::dft::kDefaultBufferSize) {
    IndFileParse p = parseIndFileCommand(command, "IBMUSER");
    IndFileTransfer host = p.command ? IndFileTransfer(*p.command, store, bufferSize)
                                     : IndFileTransfer::messageOnly(p.messageNumber);
    tn3270::TransferMode mode;
    if (p.command) mode = {p.command->put, p.command->ascii, p.command->crlf};
    tn3270::FileTransfer client(mode, tn3270::defaultCodePage(), file, bufferSize);
    file.client = &client;
    file.cancelAfterRead = cancelMidway;
    Result result;
    std::vector<Bytes> toClient = host.start();
    for (int guard = 0; !toClient.empty() && guard < 100000; ++guard) {
      EXPECT_EQ(toClient.size(), 1u);
      result.largestHostRecord = std::max(result.largestHostRecord, toClient.front().size());
      std::vector<Bytes> next;
      for (const Bytes& reply : deliver(toClient.front(), client)) {
        result.largestClientRecord = std::max(result.largestClientRecord, reply.size());
        std::vector<Bytes> out = host.receive(reply);
        next.insert(next.end(), out.begin(), out.end());
      }
      toClient = std::move(next);
    }
    EXPECT_TRUE(host.finished());
    EXPECT_TRUE(client.finished());
    result.message = host.messageNumber();
    result.clientStarted = client.started();
    result.outcome = client.outcome();
    return result;
  }

  // Cuts a host record (F3, then fields) into its fields and gives the D0 ones to the client.
  std::vector<Bytes> deliver(const Bytes& record, tn3270::FileTransfer& client) {
    EXPECT_EQ(record.at(0), 0xF3);
    std::vector<Bytes> replies;
    // Each field starts with a two-byte length and a type byte, so fewer than three remaining
    // bytes cannot hold one.
    for (size_t at = 1; at + 3 <= record.size();) {
      // Big-endian, and it counts its own two bytes: 00 05 means the length, the type and two more
      // bytes.
      size_t length = size_t(record[at] << 8 | record[at + 1]);
      EXPECT_GE(length, 3u);
      EXPECT_LE(at + length, record.size());
      // The EXPECTs above report a bad length but do not stop. Without this break a length of 0
      // would loop for ever, and one that is too long would reach past the record.
      if (length < 3 || at + length > record.size()) break;
      if (record[at + 2] == 0xD0) {
        // The client gets the field with its length bytes included. An empty reply means it has
        // nothing to send back.
        Bytes reply = client.handle(std::span(record).subspan(at, length));
        if (!reply.empty()) replies.push_back(std::move(reply));
      }
      at += length;
    }
    return replies;
  }

  DataSetStore store;
};

// 300 copies of the 256 byte values make 76800 bytes, more than four chunks of 16384. The PUT
// names the data set without quotes and gets the user prefix; the GET gives the full name in
// quotes. Both reach the same data set.
TEST_F(IndFileTest, BinaryRoundTripKeepsEveryByte) {
  Bytes all;
  for (int copy = 0; copy < 300; ++copy) {
    for (int b = 0; b < 256; ++b) all.push_back(uint8_t(b));
  }
  MemoryFile up(all);
  Result put = transfer("IND$FILE PUT ALL.BYTES", up);
  EXPECT_EQ(put.message, kTransComplete);
  EXPECT_TRUE(put.outcome.success());
  ASSERT_TRUE(store.find("IBMUSER.ALL.BYTES"));
  EXPECT_EQ(store.find("IBMUSER.ALL.BYTES")->recfm, 'U');

  MemoryFile down;
  Result get = transfer("IND$FILE GET 'IBMUSER.ALL.BYTES'", down);
  EXPECT_EQ(get.message, kTransComplete);
  EXPECT_EQ(down.content, all);
}

// Downloads in the smallest buffers, a byte or a few apart, split records and their CR LF at
// every place in a line; what comes back is still the file that went up, line for line, in
// text and in binary.
TEST_F(IndFileTest, SmallChunksSplitRecordsAnywhere) {
  std::string lines;
  for (int n = 0; n < 600; ++n) lines += std::string(size_t(n % 9), char('a' + n % 26)) + "\n";
  Bytes binary;
  for (int i = 0; i < 3000; ++i) binary.push_back(uint8_t(i * 7));
  struct Case {
    const char* options;
    Bytes content;
  };
  for (const Case& c : {Case{" ASCII CRLF", text(lines)}, Case{"", binary}}) {
    for (size_t over : {0u, 1u, 2u, 3u, 7u, 80u, 81u}) {
      const size_t buffer = tn3270::dft::kSmallestBufferSize + over;
      MemoryFile up(c.content);
      ASSERT_EQ(transfer(std::string("IND$FILE PUT CHUNKS") + c.options, up).message,
                kTransComplete);
      MemoryFile down;
      EXPECT_EQ(
          transfer(std::string("IND$FILE GET CHUNKS") + c.options, down, false, buffer).message,
          kTransComplete);
      EXPECT_EQ(down.content, c.content) << c.options << " in a buffer of " << buffer;
    }
  }
}

// The records both ways fill the terminal's DDM buffer and never pass it, from the smallest
// buffer a session may set to the largest (where the host's own limit of 32000 data bytes a
// record comes first).
TEST_F(IndFileTest, RecordsFollowTheTerminalsBuffer) {
  Bytes content(100000);
  for (size_t i = 0; i < content.size(); ++i) content[i] = uint8_t(i * 13 + (i >> 8));
  struct Case {
    size_t buffer;
    size_t hostRecord;    // WSF, Insert (10), Data Insert header (10), data
    size_t clientRecord;  // AID, Get reply header (16), data
  };
  for (const Case& c : {Case{256, 256, 256 - 10}, Case{4096, 4096, 4096 - 10},
                        Case{16384, 16384, 16384 - 10}, Case{32767, 32021, 32017}}) {
    MemoryFile up(content);
    Result put = transfer("IND$FILE PUT SIZED", up, false, c.buffer);
    EXPECT_EQ(put.message, kTransComplete) << "buffer " << c.buffer;
    EXPECT_EQ(put.largestClientRecord, c.clientRecord) << "buffer " << c.buffer;
    EXPECT_LE(put.largestHostRecord, c.buffer) << "buffer " << c.buffer;
    MemoryFile down;
    Result get = transfer("IND$FILE GET SIZED", down, false, c.buffer);
    EXPECT_EQ(get.message, kTransComplete) << "buffer " << c.buffer;
    EXPECT_EQ(get.largestHostRecord, c.hostRecord) << "buffer " << c.buffer;
    EXPECT_LE(get.largestClientRecord, c.buffer) << "buffer " << c.buffer;
    EXPECT_EQ(down.content, content) << "buffer " << c.buffer;
  }
}

TEST_F(IndFileTest, SeveralMegabytesRoundTrip) {
  Bytes big(3u << 20);
  // i * 131 alone repeats every 256 bytes. Adding i >> 9 shifts the pattern every 512 bytes, so
  // neighbouring blocks that changed places would not compare equal.
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 131 + (i >> 9));
  MemoryFile up(big);
  EXPECT_EQ(transfer("IND$FILE PUT BIG", up).message, kTransComplete);
  MemoryFile down;
  EXPECT_EQ(transfer("IND$FILE GET BIG", down).message, kTransComplete);
  EXPECT_EQ(down.content, big);
}

// An empty line becomes an empty record, and a last line without a line end is still a record. The
// download ends each record with a line feed, so the file comes back one byte longer than it went
// up. V and 255 are what a text upload gets when the command names no format.
TEST_F(IndFileTest, TextIsStoredAsEbcdicRecords) {
  MemoryFile up(text("Hello [world]\n\nlast line without end"));
  EXPECT_EQ(transfer("IND$FILE PUT NOTES ASCII CRLF", up).message, kTransComplete);
  const DataSet* ds = store.find("IBMUSER.NOTES");
  ASSERT_TRUE(ds);
  EXPECT_EQ(ds->records, (std::vector<std::string>{ebcdic("Hello [world]"), "",
                                                   ebcdic("last line without end")}));
  EXPECT_EQ(ds->recfm, 'V');
  EXPECT_EQ(ds->lrecl, 255u);

  MemoryFile down;
  EXPECT_EQ(transfer("IND$FILE GET NOTES ASCII CRLF", down).message, kTransComplete);
  EXPECT_EQ(down.content, text("Hello [world]\n\nlast line without end\n"));
}

// Without CRLF the data is cut into records of LRECL bytes, line ends and all, and joined
// again on the way back.
TEST_F(IndFileTest, WithoutCrlfRecordsAreCutAtTheRecordLength) {
  // Nine bytes at LRECL 4 give "ab\nc", "defg" and "\n", three records. The line feed is ordinary
  // data here and is converted like any other character.
  MemoryFile up(text("ab\ncdefg\n"));
  EXPECT_EQ(transfer("IND$FILE PUT STREAM ASCII LRECL(4)", up).message, kTransComplete);
  const DataSet* ds = store.find("IBMUSER.STREAM");
  ASSERT_TRUE(ds);
  ASSERT_EQ(ds->records.size(), 3u);
  EXPECT_EQ(ds->records[0], ebcdic("ab") + char(0x25) + ebcdic("c"));  // 25: EBCDIC line feed
  MemoryFile down;
  EXPECT_EQ(transfer("IND$FILE GET STREAM ASCII", down).message, kTransComplete);
  EXPECT_EQ(down.content, text("ab\ncdefg\n"));

  // Ten bytes at LRECL 4 fill two records and leave two bytes for a third.
  MemoryFile binary(Bytes(10, 7));
  EXPECT_EQ(transfer("IND$FILE PUT FIXED RECFM(F) LRECL(4)", binary).message, kTransComplete);
  EXPECT_EQ(store.find("IBMUSER.FIXED")->records.size(), 3u);
}

// An empty upload still creates the data set, with no records. On the way back clientStarted tells
// this case from a missing data set, where the client never starts.
TEST_F(IndFileTest, EmptyFile) {
  MemoryFile up;
  EXPECT_EQ(transfer("IND$FILE PUT EMPTY ASCII CRLF", up).message, kTransComplete);
  ASSERT_TRUE(store.find("IBMUSER.EMPTY"));
  EXPECT_TRUE(store.find("IBMUSER.EMPTY")->records.empty());
  MemoryFile down;
  Result get = transfer("IND$FILE GET EMPTY ASCII CRLF", down);
  EXPECT_EQ(get.message, kTransComplete);
  EXPECT_TRUE(get.clientStarted);
  EXPECT_TRUE(down.content.empty());
}

// 200 characters at LRECL 80 are stored as 80 + 80 + 40, so nothing is lost. That is why the
// client counts the segmented message as a success.
TEST_F(IndFileTest, LinesLongerThanTheRecordLengthAreSegmented) {
  std::string line(200, 'x');
  MemoryFile up(text(line + "\n"));
  Result put = transfer("IND$FILE PUT LONG ASCII CRLF LRECL(80)", up);
  EXPECT_EQ(put.message, kTransSegmented);
  EXPECT_TRUE(put.outcome.success());
  EXPECT_TRUE(put.outcome.segmented());
  EXPECT_EQ(store.find("IBMUSER.LONG")->records.size(), 3u);

  MemoryFile again(text(line + "\n"));
  // A line of exactly LRECL characters is not segmented. This upload also replaces the three
  // earlier records and their format.
  EXPECT_EQ(transfer("IND$FILE PUT LONG ASCII CRLF LRECL(200) RECFM(F)", again).message,
            kTransComplete);
  EXPECT_EQ(store.find("IBMUSER.LONG")->records, std::vector<std::string>{ebcdic(line)});
  EXPECT_EQ(store.find("IBMUSER.LONG")->recfm, 'F');
}

// Only APPEND keeps the records already there; the third upload, without it, leaves just its own.
TEST_F(IndFileTest, AppendAddsRecords) {
  MemoryFile first(text("one\n"));
  transfer("IND$FILE PUT LOG ASCII CRLF", first);
  MemoryFile second(text("two\n"));
  EXPECT_EQ(transfer("IND$FILE PUT LOG ASCII CRLF APPEND", second).message, kTransComplete);
  EXPECT_EQ(store.find("IBMUSER.LOG")->records,
            (std::vector<std::string>{ebcdic("one"), ebcdic("two")}));
  MemoryFile third(text("three\n"));
  transfer("IND$FILE PUT LOG ASCII CRLF", third);
  EXPECT_EQ(store.find("IBMUSER.LOG")->records, std::vector<std::string>{ebcdic("three")});
}

// Two words before the parenthesis make a CMS name: it is put in upper case and gets file mode A
// when none is given. Options after the parenthesis may go without brackets of their own, as in
// RECFM F. A missing CMS file has a message of its own, unlike a missing TSO data set.
TEST_F(IndFileTest, CmsNames) {
  MemoryFile up(text("say hi\n"));
  EXPECT_EQ(transfer("IND$FILE PUT profile exec (ASCII CRLF RECFM F LRECL 80", up).message,
            kTransComplete);
  ASSERT_TRUE(store.find("PROFILE EXEC A"));
  EXPECT_EQ(store.find("PROFILE EXEC A")->lrecl, 80u);
  MemoryFile missing;
  EXPECT_EQ(transfer("IND$FILE GET NO SUCH A (ASCII CRLF", missing).message, kTransCmsNotFound);
}

// The host's message must reach the client even though no transfer was opened, or the user would
// see no reason for the failure.
TEST_F(IndFileTest, UnknownDataSetGivesTheHostMessageOnly) {
  MemoryFile down;
  Result get = transfer("IND$FILE GET 'NOT.THERE'", down);
  EXPECT_EQ(get.message, kTransBadName);
  EXPECT_FALSE(get.clientStarted);
  EXPECT_EQ(get.outcome.messageNumber, kTransBadName);
  EXPECT_EQ(get.outcome.message,
            "TRANS17 Missing or incorrect TSO data set name: file transfer canceled");
}

TEST_F(IndFileTest, RefusedCommandsGiveTheirMessage) {
  // The names fail on a first character that is a digit and on a qualifier of 11 characters, where
  // TSO allows 8. The last two commands have a valid name and fail on their options.
  struct Case {
    const char* command;
    int message;
  } cases[] = {
      {"IND$FILE SEND X", kTransBadRequest},
      {"IND$FILE PUT", kTransBadName},
      {"IND$FILE PUT 1BAD.NAME", kTransBadName},
      {"IND$FILE PUT TOOLONGQUAL.X", kTransBadName},
      {"IND$FILE PUT X LRECL(99999)", kTransBadOption},
      {"IND$FILE PUT X (SHRED", kTransBadOption},
  };
  for (const Case& c : cases) {
    MemoryFile file(text("data"));
    Result r = transfer(c.command, file);
    EXPECT_EQ(r.message, c.message) << c.command;
    EXPECT_EQ(r.outcome.messageNumber, c.message) << c.command;
  }
  // A refusal must come before the store is touched, so no empty data set is left behind.
  EXPECT_TRUE(store.listing().empty());
}

// The client cancels at its first read. The host ends with its write error, while the client
// records that the cancel was its own. Data received before the cancel must not show up as a
// shorter data set.
TEST_F(IndFileTest, ACancelledUploadStoresNothing) {
  MemoryFile up(Bytes(100000, 0x41));
  Result r = transfer("IND$FILE PUT HALF", up, true);
  EXPECT_EQ(r.message, kTransWriteError);
  EXPECT_TRUE(r.outcome.cancelled);
  EXPECT_FALSE(store.find("IBMUSER.HALF"));
}

// Plays the client by hand to see the host's answer at the moment the store runs out: 2000 bytes
// against a store made with 1000. The host must close at once, with a single record, and keep
// nothing.
TEST(IndFileStore, AFullStoreRefusesTheUpload) {
  DataSetStore small(1000);
  IndFileParse p = parseIndFileCommand("IND$FILE PUT BIG", "IBMUSER");
  ASSERT_TRUE(p.command);
  IndFileTransfer host(*p.command, small, 16384);
  host.start();
  host.receive(tn3270::dft::openAck());
  std::vector<Bytes> out = host.receive(tn3270::dft::getReply(1, Bytes(2000, 1)));
  ASSERT_EQ(out.size(), 1u);
  // subspan(1) skips the leading F3, since the parser expects the field itself.
  EXPECT_EQ(tn3270::dft::parseHostRequest(std::span(out[0]).subspan(1))->kind,
            tn3270::dft::HostRequest::Kind::Close);
  EXPECT_EQ(host.messageNumber(), kTransNoStorage);
  EXPECT_TRUE(small.listing().empty());
}

TEST(IndFileStore, ListingShowsNameAndAttributes) {
  DataSetStore store;
  DataSet ds;
  ds.records = {"a", "b"};
  store.put("IBMUSER.NOTES", ds);
  ASSERT_EQ(store.listing().size(), 1u);
  // The name is padded to 44 columns, the longest a data set name can be; "IBMUSER.NOTES" takes 13
  // of them. V and 255 are the defaults of a DataSet that sets only its records.
  EXPECT_EQ(store.listing()[0],
            "IBMUSER.NOTES" + std::string(44 - 13, ' ') + " RECFM-V LRECL-255 RECORDS-2");
}

// An unquoted name gets the user id as its first qualifier, a quoted one is taken as it stands
// without its quotes. Both end up in upper case, as does the user id, given here in lower case. A
// bracket right after the name is a member, not the start of options. Two words are a CMS name
// with mode A added, three carry their own mode.
TEST(IndFileCommandParse, QualifiesTsoNames) {
  struct Case {
    const char* command;
    const char* dataSet;
  } cases[] = {
      {"IND$FILE PUT notes", "IBMUSER.NOTES"},
      {"ind$file get 'sys1.proclib(main)'", "SYS1.PROCLIB(MAIN)"},
      {"IND$FILE PUT SRC(MEM1) ASCII", "IBMUSER.SRC(MEM1)"},
      {"IND$FILE GET A B", "A B A"},
      {"IND$FILE GET A B C2", "A B C2"},
  };
  for (const Case& c : cases) {
    IndFileParse p = parseIndFileCommand(c.command, "ibmuser");
    ASSERT_TRUE(p.command) << c.command;
    EXPECT_EQ(p.command->dataSet, c.dataSet);
  }
}

}  // namespace
}  // namespace demohost
