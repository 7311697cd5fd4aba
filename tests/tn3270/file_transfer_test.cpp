#include "tn3270/file_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/memory_transfer_file.h"

namespace tn3270 {
namespace {

using dft::Bytes;

using MemoryFile = testsupport::MemoryTransferFile;

// Copies the characters unchanged, for local file content and for host messages.
Bytes text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// Host bytes of a text the host's program sends with ASCII: EBCDIC through its table.
Bytes hostAscii(const std::string& s) {
  // Each character goes to EBCDIC through the session's page, then to ASCII through the host
  // program's fixed table. The two tables can disagree, so the result may differ from the input.
  const CodePage& page = defaultCodePage();
  Bytes out;
  for (char c : s) out.push_back(indFileAscii(page.host(uint8_t(c))));
  return out;
}

// Yields nothing for an empty or unreadable answer, so callers that dereference it expect a real
// reply.
std::optional<dft::ClientReply> reply(const Bytes& record) {
  return dft::parseClientReply(record);
}

class FileTransferTest : public testing::Test {
 protected:
  // Ends a transfer as hosts do: close the data, send the message, close again.
  void finishWith(FileTransfer& ft, const std::string& message) {
    // The first close ends just the data round, so finished must still be false. The message round
    // numbers its records from 1 again, whatever number the data reached, and its close completes
    // the transfer.
    EXPECT_EQ(ft.handle(dft::closeRequest()), dft::closeAck());
    EXPECT_FALSE(ft.finished());
    EXPECT_EQ(ft.handle(dft::openRequest(true, 0)), dft::openAck());
    EXPECT_TRUE(ft.handle(dft::insertRequest()).empty());
    EXPECT_EQ(ft.handle(dft::dataInsertRequest(text(message))), dft::insertAck(1));
    EXPECT_EQ(ft.handle(dft::closeRequest()), dft::closeAck());
    EXPECT_TRUE(ft.finished());
  }

  // Uploads with the host asking until the end; returns the data of each record. With
  // fileWork, the file is read on after every reply, as the session does.
  std::vector<Bytes> upload(FileTransfer& ft, uint16_t recordSize, bool fileWork = false) {
    EXPECT_EQ(ft.handle(dft::openRequest(false, recordSize)), dft::openAck());
    EXPECT_TRUE(ft.handle(dft::setCursorRequest()).empty());
    std::vector<Bytes> records;
    for (uint32_t n = 1;; ++n) {
      std::optional<dft::ClientReply> r = reply(ft.handle(dft::getRequest()));
      if (!r || r->kind != dft::ClientReply::Kind::GetReply) {
        EXPECT_TRUE(r && r->kind == dft::ClientReply::Kind::Error &&
                    r->error == dft::kErrorEndOfFile);
        return records;
      }
      EXPECT_EQ(r->recordNumber, n);
      records.push_back(r->data);
      if (fileWork) ft.fileWork();
    }
  }

  static constexpr size_t kBuffer = dft::kDefaultBufferSize;
  const CodePage& page = defaultCodePage();
};

// Each record but the last is as full as both the terminal's buffer (less 27 bytes) and the
// host's Open allow; together they are the file.
struct RecordSizeCase {
  size_t bufferSize;
  uint16_t hostRecordSize;  // 0: the host names no limit
  size_t recordSize;
};

void PrintTo(const RecordSizeCase& c, std::ostream* os) {
  *os << "buffer " << c.bufferSize << ", host record size " << c.hostRecordSize;
}

class UploadRecords : public FileTransferTest,
                      public testing::WithParamInterface<RecordSizeCase> {};

TEST_P(UploadRecords, AreAsLargeAsTheBufferAndTheHostAllow) {
  const RecordSizeCase& c = GetParam();
  Bytes content(70000);
  for (size_t i = 0; i < content.size(); ++i) content[i] = uint8_t(i * 7);
  MemoryFile file(content);
  FileTransfer ft({.upload = true}, page, file, c.bufferSize);
  std::vector<Bytes> records = upload(ft, c.hostRecordSize);
  ASSERT_EQ(records.size(), (content.size() + c.recordSize - 1) / c.recordSize);
  for (size_t n = 0; n + 1 < records.size(); ++n) {
    ASSERT_EQ(records[n].size(), c.recordSize) << "record " << n + 1;
  }
  Bytes joined;
  for (const Bytes& r : records) joined.insert(joined.end(), r.begin(), r.end());
  EXPECT_EQ(joined, content);
  EXPECT_EQ(ft.bytesTransferred(), content.size());
  EXPECT_TRUE(ft.started());
  finishWith(ft, "TRANS03 File transfer complete$");
  EXPECT_TRUE(ft.outcome().success());
  EXPECT_FALSE(ft.outcome().segmented());
  EXPECT_EQ(ft.outcome().message, "TRANS03 File transfer complete");
}

INSTANTIATE_TEST_SUITE_P(Buffers, UploadRecords,
                         testing::Values(RecordSizeCase{256, 0x3FEF, 256 - 27},
                                         RecordSizeCase{4096, 0x3FEF, 4096 - 27},
                                         RecordSizeCase{16384, 0x3FEF, 16384 - 27},
                                         RecordSizeCase{32767, 0, 32767 - 27},
                                         RecordSizeCase{32767, 0x3FEF, 0x3FEF - 10}));

// Reading the file ahead of the Gets, in blocks larger than a record, sends the same bytes,
// binary or text; a read that fails meanwhile refuses a later Get.
TEST_F(FileTransferTest, ReadingAheadSendsTheSameBytes) {
  std::string lines;
  for (size_t i = 0; i < 200000; ++i) lines += i % 61 == 60 ? '\n' : char('a' + i % 26);
  std::string wire;
  for (char c : lines) wire += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const Bytes content = text(lines);
  for (bool ascii : {false, true}) {
    MemoryFile file(content);
    FileTransfer ft({.upload = true, .ascii = ascii, .crlf = ascii}, page, file, kBuffer);
    Bytes joined;
    for (const Bytes& r : upload(ft, 0, true)) joined.insert(joined.end(), r.begin(), r.end());
    EXPECT_EQ(joined, ascii ? hostAscii(wire) : content) << (ascii ? "text" : "binary");
    EXPECT_EQ(ft.bytesTransferred(), content.size());
  }

  MemoryFile file(content);
  FileTransfer ft({.upload = true}, page, file, kBuffer);
  ft.handle(dft::openRequest(false, 0));
  EXPECT_EQ(reply(ft.handle(dft::getRequest()))->kind, dft::ClientReply::Kind::GetReply);
  file.failReads = true;
  Bytes last;
  for (int gets = 0; gets < 20 && !ft.outcome().localReadFailed; ++gets) {
    ft.fileWork();
    last = ft.handle(dft::getRequest());
  }
  EXPECT_TRUE(ft.outcome().localReadFailed);
  EXPECT_EQ(last, dft::errorReply(dft::kGet, dft::kErrorCommandFailed));
}

TEST_F(FileTransferTest, KeepsToTheRecordSizeTheHostOpenedWith) {
  MemoryFile file(Bytes(5000, 0x41));
  FileTransfer ft({.upload = true}, page, file, kBuffer);
  std::vector<Bytes> records = upload(ft, 1000);
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[0].size(), 990u);
}

TEST_F(FileTransferTest, AnEmptyFileIsTheEndAtOnce) {
  MemoryFile file;
  FileTransfer ft({.upload = true, .ascii = true, .crlf = true}, page, file, kBuffer);
  EXPECT_TRUE(upload(ft, 0).empty());
}

TEST_F(FileTransferTest, UploadsTextTranslated) {
  MemoryFile file(text("HELLO [1]\nbye\n"));
  FileTransfer ft({.upload = true, .ascii = true, .crlf = true}, page, file, kBuffer);
  std::vector<Bytes> records = upload(ft, 0);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], hostAscii("HELLO [1]\r\nbye\r\n"));
}

TEST_F(FileTransferTest, DownloadsTextTranslated) {
  MemoryFile file;
  FileTransfer ft({.ascii = true, .crlf = true}, page, file, kBuffer);
  EXPECT_EQ(ft.handle(dft::openRequest(false, 0)), dft::openAck());
  EXPECT_TRUE(ft.handle(dft::insertRequest()).empty());
  EXPECT_EQ(ft.handle(dft::dataInsertRequest(hostAscii("LINE {1}\r\nLI"))), dft::insertAck(1));
  EXPECT_EQ(ft.handle(dft::dataInsertRequest(hostAscii("NE 2\r\n"))), dft::insertAck(2));
  finishWith(ft, "TRANS03 File transfer complete$");
  EXPECT_EQ(file.content, text("LINE {1}\nLINE 2\n"));
  EXPECT_EQ(ft.bytesTransferred(), file.content.size());
}

TEST_F(FileTransferTest, DownloadsBinaryUnchanged) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = uint8_t(i);
  MemoryFile file;
  FileTransfer ft({}, page, file, kBuffer);
  ft.handle(dft::openRequest(false, 0));
  EXPECT_EQ(ft.handle(dft::dataInsertRequest(all)), dft::insertAck(1));
  finishWith(ft, "TRANS03 File transfer complete$");
  EXPECT_EQ(file.content, all);
}

// Writing behind the acknowledgements, in blocks larger than a record, keeps every byte; a
// write that fails refuses the next record, or, at the end, leaves the failure in the outcome.
TEST_F(FileTransferTest, WritingBehindKeepsTheBytes) {
  const Bytes record(16000, 0x5A);
  for (bool failLate : {false, true}) {
    MemoryFile file;
    FileTransfer ft({}, page, file, kBuffer);
    ft.handle(dft::openRequest(false, 0));
    ft.fileWork();
    // Nine records: the last four are still to be written when the Close comes.
    for (uint32_t n = 1; n <= 9; ++n) {
      EXPECT_EQ(ft.handle(dft::dataInsertRequest(record)), dft::insertAck(n));
      ft.fileWork();
    }
    file.failWrites = failLate;
    EXPECT_EQ(ft.handle(dft::closeRequest()), dft::closeAck());
    EXPECT_EQ(ft.outcome().localWriteFailed, failLate);
    if (!failLate) {
      EXPECT_EQ(file.content.size(), 9 * record.size());
      EXPECT_EQ(ft.bytesTransferred(), file.content.size());
    }
  }

  MemoryFile file;
  FileTransfer ft({}, page, file, kBuffer);
  ft.handle(dft::openRequest(false, 0));
  ft.fileWork();
  file.failWrites = true;
  Bytes last;
  for (uint32_t n = 1; n <= 10 && !ft.outcome().localWriteFailed; ++n) {
    last = ft.handle(dft::dataInsertRequest(record));
    ft.fileWork();
  }
  EXPECT_TRUE(ft.outcome().localWriteFailed);
  EXPECT_EQ(last, dft::errorReply(dft::kDataInsert, dft::kErrorCommandFailed));
}

TEST_F(FileTransferTest, AFailedWriteStopsTheHost) {
  MemoryFile file;
  file.failWrites = true;
  FileTransfer ft({}, page, file, kBuffer);
  ft.handle(dft::openRequest(false, 0));
  EXPECT_EQ(ft.handle(dft::dataInsertRequest(text("x"))),
            dft::errorReply(dft::kDataInsert, dft::kErrorCommandFailed));
  EXPECT_TRUE(ft.outcome().localWriteFailed);
  // Whatever the host still sends is refused too.
  EXPECT_EQ(reply(ft.handle(dft::dataInsertRequest(text("y"))))->kind,
            dft::ClientReply::Kind::Error);
  finishWith(ft, "TRANS14 Error reading file from host: file transfer canceled$");
  EXPECT_FALSE(ft.outcome().success());
  EXPECT_EQ(ft.outcome().messageNumber, 14);
}

TEST_F(FileTransferTest, AFailedReadStopsTheHost) {
  MemoryFile file(text("abc"));
  file.failReads = true;
  FileTransfer ft({.upload = true}, page, file, kBuffer);
  ft.handle(dft::openRequest(false, 0));
  EXPECT_EQ(ft.handle(dft::getRequest()), dft::errorReply(dft::kGet, dft::kErrorCommandFailed));
  EXPECT_TRUE(ft.outcome().localReadFailed);
}

TEST_F(FileTransferTest, CancelRefusesTheNextRequest) {
  MemoryFile file(Bytes(100000, 1));
  FileTransfer ft({.upload = true}, page, file, kBuffer);
  ft.handle(dft::openRequest(false, 0));
  EXPECT_EQ(reply(ft.handle(dft::getRequest()))->kind, dft::ClientReply::Kind::GetReply);
  ft.cancel();
  EXPECT_EQ(ft.handle(dft::getRequest()), dft::errorReply(dft::kGet, dft::kErrorCommandFailed));
  EXPECT_TRUE(ft.outcome().cancelled);
  // The message exchange still completes, so the host gets back to its prompt.
  finishWith(ft, "TRANS13 Error writing file to host: file transfer canceled$");
}

// A file that would wait (read ahead or written behind elsewhere): the transfer holds its
// answer until resume(), which gives it once the file can go on, or a refusal after a cancel.
class WaitingFile : public MemoryFile {
 public:
  using MemoryFile::MemoryFile;
  bool mustWait(Need need, size_t) const override { return waits[int(need)]; }
  bool waits[3] = {false, false, false};  // Read, Write, Flush
};

TEST_F(FileTransferTest, AnAnswerWaitsForTheFileAndResumeGivesIt) {
  const Bytes refusedGet = dft::errorReply(dft::kGet, dft::kErrorCommandFailed);
  const Bytes refusedInsert = dft::errorReply(dft::kDataInsert, dft::kErrorCommandFailed);
  for (bool cancelled : {false, true}) {
    SCOPED_TRACE(cancelled ? "cancelled" : "ready");
    // An upload's Get, while nothing is read yet.
    WaitingFile source(text("abc"));
    FileTransfer up({.upload = true}, page, source, kBuffer);
    up.handle(dft::openRequest(false, 0));
    source.waits[int(TransferFile::Need::Read)] = true;
    EXPECT_TRUE(up.handle(dft::getRequest()).empty());
    EXPECT_TRUE(up.holding());
    EXPECT_TRUE(up.resume().empty()) << "still held";
    source.waits[int(TransferFile::Need::Read)] = false;
    if (cancelled) up.cancel();
    const Bytes got = up.resume();
    EXPECT_FALSE(up.holding());
    if (cancelled) {
      EXPECT_EQ(got, refusedGet);
    } else {
      EXPECT_EQ(reply(got)->data, text("abc"));
    }

    // A download's record, while the file takes no more, and its Close, until all is written.
    WaitingFile target;
    FileTransfer down({}, page, target, kBuffer);
    down.handle(dft::openRequest(false, 0));
    down.fileWork();
    target.waits[int(TransferFile::Need::Write)] = true;
    const Bytes record(16000, 0x5A);
    uint32_t acked = 0;
    Bytes answer;
    while (!(answer = down.handle(dft::dataInsertRequest(record))).empty()) {
      EXPECT_EQ(answer, dft::insertAck(++acked));
    }
    EXPECT_TRUE(down.holding());
    EXPECT_GT(acked, 0u);
    EXPECT_TRUE(target.content.empty());
    target.waits[int(TransferFile::Need::Write)] = false;
    if (cancelled) {
      down.cancel();
      EXPECT_EQ(down.resume(), refusedInsert);
      continue;
    }
    EXPECT_EQ(down.resume(), dft::insertAck(acked + 1));
    target.waits[int(TransferFile::Need::Flush)] = true;
    EXPECT_TRUE(down.handle(dft::closeRequest()).empty());
    target.waits[int(TransferFile::Need::Flush)] = false;
    EXPECT_EQ(down.resume(), dft::closeAck());
    EXPECT_EQ(target.content.size(), (acked + 1) * record.size());
    EXPECT_FALSE(down.outcome().localWriteFailed);
  }
}

TEST_F(FileTransferTest, KeepsTheLastGetReplyForARepeat) {
  MemoryFile file(text("data"));
  FileTransfer ft({.upload = true}, page, file, kBuffer);
  ft.handle(dft::openRequest(false, 0));
  Bytes sent = ft.handle(dft::getRequest());
  EXPECT_EQ(ft.pendingReply(), sent);
  ft.handle(dft::closeRequest());
  EXPECT_TRUE(ft.pendingReply().empty());
}

TEST_F(FileTransferTest, ReadsTheHostMessageNumber) {
  struct Case {
    const char* message;
    int number;
    bool success;
  } cases[] = {
      {"TRANS03 File transfer complete$", 3, true},
      {"TRANS04 File transfer complete with records segmented$   ", 4, true},
      {"TRANS17 Missing or incorrect TSO data set name: file transfer canceled$", 17, false},
      {"INW0001I File transfer complete$", 101, true},
      {"Something else", -1, false},
  };
  for (const Case& c : cases) {
    MemoryFile file;
    FileTransfer ft({}, page, file, kBuffer);
    ft.handle(dft::openRequest(true, 0));
    ft.handle(dft::dataInsertRequest(text(c.message)));
    EXPECT_EQ(ft.outcome().messageNumber, c.number) << c.message;
    EXPECT_EQ(ft.outcome().success(), c.success) << c.message;
    EXPECT_FALSE(ft.started());
  }
}

TEST_F(FileTransferTest, RefusesRequestsOfTheOtherDirection) {
  MemoryFile file(text("abc"));
  FileTransfer ft({.upload = true}, page, file, kBuffer);
  ft.handle(dft::openRequest(false, 0));
  EXPECT_EQ(ft.handle(dft::dataInsertRequest(text("x"))),
            dft::errorReply(dft::kDataInsert, dft::kErrorCommandFailed));
  EXPECT_TRUE(file.content == text("abc"));
}

}  // namespace
}  // namespace tn3270
