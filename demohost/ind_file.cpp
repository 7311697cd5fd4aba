#include "demohost/ind_file.h"

#include <algorithm>
#include <cstring>

#include "demohost/ds_codes.h"
#include "tn3270/file_transfer_fields.h"
#include "tn3270/file_transfer_text.h"

namespace demohost {
namespace {

namespace dft = tn3270::dft;

constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr char kEndOfFileMark = 0x1A;
// Room the terminal's buffer keeps for what surrounds the data: the WSF byte, the Insert
// field and the Data Insert header.
constexpr size_t kRecordOverhead = 1 + 10 + dft::kDataInsertOverhead;
// Records fill the terminal's buffer; the floor is what the smallest buffer a session may
// set leaves, so that no record passes any buffer from there up.
constexpr size_t kSmallestChunk = dft::kSmallestBufferSize - kRecordOverhead;
constexpr size_t kLargestChunk = 32000;
constexpr uint32_t kDefaultLrecl = 255;
constexpr uint32_t kDefaultBlksize = 6144;

// The records carry no keyboard restore: the terminal stays locked from the Enter of the
// IND$FILE command until the READY screen after the transfer, so that a script waiting for
// the keyboard waits for the whole transfer.
Bytes record(std::initializer_list<Bytes> fields) {
  Bytes r{ds::kWriteStructuredField};
  for (const Bytes& f : fields) r.insert(r.end(), f.begin(), f.end());
  return r;
}

}  // namespace

// The body reads command_, since command has been moved from. The buffer size is compared before
// subtracting because size_t would wrap; a buffer smaller than the overhead gives 0, which the
// clamp raises to 256.
IndFileTransfer::IndFileTransfer(IndFileCommand command, DataSetStore& store, size_t clientBuffer)
    : state_(State::DataOpen),
      command_(std::move(command)),
      store_(&store),
      chunk_(std::clamp(clientBuffer > kRecordOverhead ? clientBuffer - kRecordOverhead : 0,
                        kSmallestChunk, kLargestChunk)) {
  const DataSet* existing = store.find(command_.dataSet);
  if (!command_.put) {
    if (!existing) {
      // Starting in MessageOpen makes start() skip the data exchange and go straight to the
      // message.
      messageNumber_ = command_.cms ? kTransCmsNotFound : kTransBadName;
      state_ = State::MessageOpen;
    } else {
      download_ = existing->records;
    }
    return;
  }
  if (existing) upload_ = *existing;
  // Appending to an existing data set keeps its format and ignores the command's. Otherwise the
  // records start empty, and values the command leaves at 0 keep those of the replaced data set or
  // the defaults.
  if (!existing || !command_.append) {
    upload_.records.clear();
    if (!existing) {
      upload_.recfm = command_.ascii || command_.crlf ? 'V' : 'U';
      upload_.lrecl = upload_.recfm == 'U' ? 0 : kDefaultLrecl;
      upload_.blksize = upload_.recfm == 'U' ? kDefaultBlksize : 0;
    }
    if (command_.recfm != 0) upload_.recfm = command_.recfm;
    if (command_.lrecl != 0) upload_.lrecl = command_.lrecl;
    if (command_.blksize != 0) upload_.blksize = command_.blksize;
    // Checked after the overrides, which may change the format: replacing a U data set of lrecl 0
    // with recfm V gives lrecl 255. endRecord() steps by this length, so it must not be 0.
    if (upload_.recfm == 'U' && upload_.blksize == 0) upload_.blksize = kDefaultBlksize;
    if (upload_.recfm != 'U' && upload_.lrecl == 0) upload_.lrecl = kDefaultLrecl;
    if (command_.primarySpace != 0) {
      upload_.primarySpace = command_.primarySpace;
      upload_.secondarySpace = command_.secondarySpace;
      upload_.spaceUnit = command_.spaceUnit;
    }
  }
  recordLength_ = upload_.recfm == 'U' ? upload_.blksize : upload_.lrecl;
  // For an append the two sizes cancel and the store's free room remains; a replacement also gets
  // credit for the records it drops.
  room_ = store.room() + (existing ? existing->size() : 0) - upload_.size();
}

// The default state is MessageOpen, and the steps from there do not touch store_, which stays
// null.
IndFileTransfer IndFileTransfer::messageOnly(int messageNumber) {
  IndFileTransfer t;
  t.messageNumber_ = messageNumber;
  return t;
}

std::vector<Bytes> IndFileTransfer::start() {
  if (state_ == State::MessageOpen) return openMessage();
  // The cap of 32000 on chunk_ leaves space for the overhead within 16 bits. A download announces
  // 0.
  uint16_t uploadSize = command_.put ? uint16_t(chunk_ + dft::kDataInsertOverhead) : 0;
  return {record({dft::openRequest(false, uploadSize)})};
}

std::vector<Bytes> IndFileTransfer::openMessage() {
  state_ = State::MessageOpen;
  return {record({dft::openRequest(true, 0)})};
}

// Success and failure both leave through here; the number is kept until the terminal acknowledges
// the close and openMessage() follows.
std::vector<Bytes> IndFileTransfer::closeData(int messageNumber) {
  messageNumber_ = messageNumber;
  state_ = State::DataClose;
  return {record({dft::closeRequest()})};
}

std::vector<Bytes> IndFileTransfer::receive(std::span<const uint8_t> in) {
  std::optional<dft::ClientReply> r = dft::parseClientReply(in);
  using Kind = dft::ClientReply::Kind;
  switch (state_) {
    case State::DataOpen:
      // A refused or unreadable open still goes through the close, so the user gets a message.
      if (!r || r->kind != Kind::OpenAck)
        return closeData(command_.put ? kTransWriteError : kTransReadError);
      if (command_.put) {
        state_ = State::Uploading;
        return {record({dft::setCursorRequest(), dft::getRequest()})};
      }
      state_ = State::Downloading;
      return nextDownloadChunk();
    case State::Uploading:
    case State::Downloading:
      return onData(in);
    case State::DataClose:
      if (r && r->kind == Kind::CloseAck) return openMessage();
      break;
    case State::MessageOpen:
      if (r && r->kind == Kind::OpenAck) {
        state_ = State::MessageSent;
        std::string text = message() + "$";
        return {record({dft::insertRequest(),
                        dft::dataInsertRequest(std::span(
                            reinterpret_cast<const uint8_t*>(text.data()), text.size()))})};
      }
      break;
    case State::MessageSent:
      // The exchange ends with the Close; some terminals do not acknowledge it, so the host
      // does not wait for that (a late acknowledgement finds no transfer and is ignored).
      if (r && r->kind == Kind::InsertAck) {
        state_ = State::Finished;
        return {record({dft::closeRequest()})};
      }
      break;
    case State::Finished:
      return {};
  }
  // An answer that does not fit the exchange: the terminal has lost track; stop here.
  state_ = State::Finished;
  return {};
}

std::vector<Bytes> IndFileTransfer::onData(std::span<const uint8_t> in) {
  std::optional<dft::ClientReply> r = dft::parseClientReply(in);
  using Kind = dft::ClientReply::Kind;
  if (state_ == State::Downloading) {
    if (!r || r->kind != Kind::InsertAck) return closeData(kTransReadError);
    return nextDownloadChunk();
  }
  if (r && r->kind == Kind::GetReply) {
    takeUploadBytes(r->data);
    // takeUploadBytes() has dropped the block that went over the limit; exactly room_ bytes are
    // still accepted.
    if (received_ > room_) return closeData(kTransNoStorage);
    return {record({dft::getRequest()})};
  }
  if (r && r->kind == Kind::Error && r->error == dft::kErrorEndOfFile) {
    // Data after the last line end or full record becomes a final, shorter record, and a carriage
    // return still waiting for its line feed is data. An empty file adds no record.
    if (!line_.empty() || pendingCr_) {
      if (pendingCr_) line_ += char(kCarriageReturn);
      pendingCr_ = false;
      // With CRLF, a last line that is just the end-of-file mark is not stored.
      if (!(command_.crlf && line_ == std::string(1, kEndOfFileMark))) endRecord();
    }
    // The store changes here and nowhere earlier, so an upload that breaks off leaves the old data
    // set as it was.
    if (!storeUpload()) return closeData(kTransNoStorage);
    return closeData(segmented_ ? kTransSegmented : kTransComplete);
  }
  return closeData(kTransWriteError);
}

void IndFileTransfer::takeUploadBytes(std::span<const uint8_t> data) {
  // Counts bytes as received, including the CR LF pairs that are later removed.
  received_ += data.size();
  if (received_ > room_) return;
  auto append = [&](size_t n) {
    line_.append(reinterpret_cast<const char*>(data.data()), n);
    data = data.subspan(n);
  };
  if (!command_.crlf) {
    // Records of the record length, filled a run at a time.
    while (!data.empty()) {
      append(line_.size() < recordLength_ ? std::min(data.size(), recordLength_ - line_.size())
                                          : data.size());
      if (line_.size() == recordLength_) endRecord();
    }
    return;
  }
  // Lines end at CR LF; the runs between carriage returns go in whole.
  while (!data.empty()) {
    // pendingCr_ lives across calls because a pair may be split between blocks: "AB" CR, then LF
    // "C", ends record "AB" and starts "C". A CR followed by anything else goes back into the
    // line.
    if (pendingCr_) {
      pendingCr_ = false;
      if (data[0] == kLineFeed) {
        endRecord();
        data = data.subspan(1);
        continue;
      }
      line_ += char(kCarriageReturn);
    }
    const void* cr = std::memchr(data.data(), kCarriageReturn, data.size());
    append(cr ? size_t(static_cast<const uint8_t*>(cr) - data.data()) : data.size());
    if (cr) {
      pendingCr_ = true;
      data = data.subspan(1);
    }
  }
}

void IndFileTransfer::endRecord() {
  // Translation waits until the line is complete, because the CR, LF and end-of-file tests use
  // untranslated bytes.
  if (command_.ascii) {
    for (char& c : line_) c = char(tn3270::indFileEbcdic(uint8_t(c)));
  }
  if (line_.size() <= recordLength_) {
    upload_.records.push_back(std::move(line_));
  } else {
    // With a record length of 80, a line of 200 bytes becomes records of 80, 80 and 40, and the
    // final message says so.
    segmented_ = true;
    for (size_t at = 0; at < line_.size(); at += recordLength_) {
      upload_.records.push_back(line_.substr(at, recordLength_));
    }
  }
  // Also puts line_ back into a known state after the move above.
  line_.clear();
}

bool IndFileTransfer::storeUpload() {
  return store_->put(command_.dataSet, std::move(upload_));
}

std::vector<Bytes> IndFileTransfer::nextDownloadChunk() {
  // Each record's wire form is its bytes (translated for ASCII) and, with CRLF, CR LF; a
  // chunk takes the next chunk_ bytes of the records' wire forms in a row.
  Bytes data;
  data.reserve(chunk_);
  while (data.size() < chunk_ && nextRecord_ < download_.size()) {
    const std::string& r = download_[nextRecord_];
    // With CRLF an 80-byte record counts 82. A chunk of 256 takes three of them (246) and 10 bytes
    // of the fourth; recordSent_ stays at 10 and the next chunk goes on from there.
    const size_t whole = r.size() + (command_.crlf ? 2 : 0);
    const size_t n = std::min(chunk_ - data.size(), whole - recordSent_);
    const size_t fromText = recordSent_ < r.size() ? std::min(n, r.size() - recordSent_) : 0;
    const auto* text = reinterpret_cast<const uint8_t*>(r.data()) + recordSent_;
    if (command_.ascii) {
      for (size_t i = 0; i < fromText; ++i) data.push_back(tn3270::indFileAscii(text[i]));
    } else {
      data.insert(data.end(), text, text + fromText);
    }
    // Works from the offset, so a chunk may end between CR and LF: for 80 bytes of text, offset 80
    // is the CR and 81 the LF.
    for (size_t at = recordSent_ + fromText; at < recordSent_ + n; ++at)
      data.push_back(at == r.size() ? kCarriageReturn : kLineFeed);
    recordSent_ += n;
    // An empty record without CRLF has a whole of 0 and is passed here at once, so the loop still
    // advances.
    if (recordSent_ == whole) {
      ++nextRecord_;
      recordSent_ = 0;
    }
  }
  // Reached on the acknowledgement of the last chunk, or right after the open when there are no
  // bytes to send.
  if (data.empty()) return closeData(kTransComplete);
  return {record({dft::insertRequest(), dft::dataInsertRequest(data)})};
}

}  // namespace demohost
