#pragma once
// The client side of one IND$FILE transfer in DFT mode, as a state machine without I/O.
//
// The session types the IND$FILE command, then hands every D0 structured field the host sends
// to handle() and sends each record it returns (AID 88, one field) as an inbound record. The
// local file is reached through a TransferFile. The transfer is over when finished() says so;
// outcome() then holds the host's closing message.
//
//   FileTransfer ft({.upload = true, .ascii = true, .crlf = true}, page, file, bufferSize);
//   for each D0 field f from the host:
//     Bytes reply = ft.handle(f);
//     if (!reply.empty()) send(reply);
//   if (ft.finished() && ft.outcome().success()) ...
//
// Sequences: the host opens the data channel (FT:DATA), asks for records with Get (upload)
// or sends them with Data Insert (download), closes it, then opens the message channel
// (FT:MSG), sends one message ("TRANS03 File transfer complete$") and closes that too.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tn3270/codepage.h"
#include "tn3270/file_transfer_fields.h"
#include "tn3270/file_transfer_text.h"

namespace tn3270 {

// The local side of a transfer.
class TransferFile {
 public:
  virtual ~TransferFile() = default;
  // Reads up to buffer.size() bytes; 0 at the end of the file; nothing on a read error.
  virtual std::optional<size_t> read(std::span<uint8_t> buffer) = 0;
  // Writes all of data; false on a write error.
  virtual bool write(std::span<const uint8_t> data) = 0;

  // A file read ahead, or written behind, by a thread of its own says here whether a read, a
  // write of `bytes`, or having all that was written in the file (Flush), would wait now. The
  // transfer then holds its answer to the host until resume(). An answer of no stays no until
  // the transfer reads or writes again.
  enum class Need : uint8_t { Read, Write, Flush };
  virtual bool mustWait(Need, size_t /*bytes*/) const { return false; }
  // Has all that was written in the file: false on a write error.
  virtual bool flush() { return true; }
};

struct TransferMode {
  bool upload = false;  // local file to host (SEND); otherwise host to local file (RECEIVE)
  bool ascii = false;   // translate text through the session code page
  bool crlf = false;    // lines end in LF locally, CR LF on the wire
};

// What the host said at the end, and what went wrong locally.
struct TransferOutcome {
  bool messageReceived = false;
  std::string message;     // the host's text up to the '$', e.g. "TRANS03 File transfer complete"
  int messageNumber = -1;  // TRANSnn gives nn, INWnnnn (CICS) nnnn + 100; -1 when none
  bool localReadFailed = false;
  bool localWriteFailed = false;
  bool cancelled = false;  // cancel() was honoured: the host was told to stop

  // The host reported success: TRANS03, TRANS04 (records segmented), or the CICS equivalent.
  bool success() const;
  bool segmented() const { return messageNumber == 4; }
};

class FileTransfer {
 public:
  // bufferSize: the DDM buffer the session's terminal reported in its query reply
  // (Snapshot::dftBufferSize); upload records carry at most bufferSize - 27 data bytes, and
  // no more than the host's Open allows.
  FileTransfer(TransferMode mode, const CodePage& page, TransferFile& file, size_t bufferSize);

  // Handles one D0 field (from its LL LL on). Returns the inbound record to send, or nothing
  // for requests that need no answer (Set Cursor, Insert) and fields it cannot read.
  dft::Bytes handle(std::span<const uint8_t> field);

  // The host sent Read Modified while an upload reply was outstanding: the reply to send again
  // (empty when there is none).
  const dft::Bytes& pendingReply() const { return lastGetReply_; }

  // The local file's work that need not hold up an answer, called once one has gone to the
  // host: an upload reads on ahead of the next Get when less than a record's worth is
  // waiting (a failed read refuses the next Get); a download writes what its records have
  // brought, in blocks. From the first call on, a download acknowledges each record before
  // it is written: a failed write refuses the next record, and the data's Close writes the
  // rest (a failure then counts as localWriteFailed). A file that would wait is left alone.
  void fileWork();

  // Asks the host to stop: the next Get or Data Insert is refused, and so is one whose answer
  // is held (resume() gives the refusal).
  void cancel() { cancelRequested_ = true; }

  // An answer held while the local file was not ready (TransferFile::mustWait): once it can
  // go on, or the transfer was cancelled, the answer to send; empty while it is still held
  // (and when none is).
  dft::Bytes resume();
  bool holding() const { return held_ != Held::None; }

  // The host has opened the data channel (it accepted the command).
  bool started() const { return started_; }
  // The host has closed the message channel (or closed the data channel after a refusal).
  bool finished() const { return finished_; }
  // Fields taken from the host so far (a sign of life).
  uint64_t fieldsHandled() const { return fields_; }
  // Local file bytes read (upload) or written (download) so far.
  uint64_t bytesTransferred() const { return bytes_; }
  const TransferOutcome& outcome() const { return outcome_; }

 private:
  dft::Bytes onOpen(const dft::HostRequest& r);
  dft::Bytes onGet();
  dft::Bytes onDataInsert(const dft::HostRequest& r);
  dft::Bytes onClose();
  dft::Bytes refuse(uint16_t request);
  void takeMessage(std::span<const uint8_t> text);
  bool fillPending(size_t want);
  // Hands what is unwritten to the file when it takes it without waiting; false on an error.
  bool flushWrites();
  // The download's data channel closes once all of it is in the file; empty while it waits.
  dft::Bytes closeData();
  // The acknowledgement of a record received, once what is left unwritten is no more than a
  // block; empty while the file cannot take it.
  dft::Bytes acknowledge(uint32_t record);

  TransferMode mode_;
  TransferFile& file_;
  size_t chunk_;
  TextToHost toHost_;
  TextFromHost fromHost_;

  bool started_ = false;
  bool finished_ = false;
  bool messageChannel_ = false;
  bool endOfFile_ = false;
  bool refused_ = false;
  bool cancelRequested_ = false;
  uint32_t recordNumber_ = 1;
  uint64_t bytes_ = 0;
  uint64_t fields_ = 0;
  // The file is read, and written behind, in blocks of this size.
  static constexpr size_t kReadBlock = 64 * 1024;

  dft::Bytes pending_;  // upload: wire bytes read ahead; those before pendingAt_ are sent
  size_t pendingAt_ = 0;
  bool readFailed_ = false;
  dft::Bytes block_;          // a block of a text file as read, before its conversion
  bool writeBehind_ = false;  // download: records are acknowledged before they are written
  bool writeFailed_ = false;
  dft::Bytes unwritten_;  // download: local bytes acknowledged, not yet written
  dft::Bytes lastGetReply_;
  TransferOutcome outcome_;
  // The request whose answer waits for the local file.
  enum class Held : uint8_t { None, Get, DataInsert, Close };
  Held held_ = Held::None;
  uint32_t heldRecord_ = 0;  // the Data Insert's record number
};

}  // namespace tn3270
