#include "tn3270/file_transfer.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tn3270 {
namespace {

// A Get reply record carries bufferSize - 27 data bytes at most (room the host side keeps
// for its own headers), and the host's Open names the largest field it takes.
constexpr size_t kBufferReserve = 27;
// The constructor raises a smaller buffer to 64 + 27 = 91 before it subtracts the reserve, so the
// unsigned subtraction cannot wrap: a bufferSize of 50 gives chunks of 64 bytes, 4096 gives 4069.
constexpr size_t kMinimumChunk = 64;

constexpr uint8_t kMessageEnd = '$';

// A download left unwritten while its file cannot take more: past this, a record's
// acknowledgement waits for the file.
constexpr size_t kUnwrittenMost = 128 * 1024;

// Reads the number after a prefix ("TRANS03" gives 3); -1 when the text does not start so.
int numberAfter(std::string_view text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return -1;
  text.remove_prefix(prefix.size());
  int n = -1;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end == text.data()) return -1;
  return n;
}

}  // namespace

bool TransferOutcome::success() const {
  return messageNumber == 3 || messageNumber == 4 || messageNumber == 101;
}

FileTransfer::FileTransfer(TransferMode mode, const CodePage& page, TransferFile& file,
                           size_t bufferSize)
    : mode_(mode),
      file_(file),
      chunk_(std::max(bufferSize, kMinimumChunk + kBufferReserve) - kBufferReserve),
      toHost_(page, mode.crlf),
      fromHost_(page, mode.crlf) {}

dft::Bytes FileTransfer::handle(std::span<const uint8_t> field) {
  ++fields_;
  std::optional<dft::HostRequest> r = dft::parseHostRequest(field);
  if (!r) return {};
  switch (r->kind) {
    case dft::HostRequest::Kind::Open:
      return onOpen(*r);
    case dft::HostRequest::Kind::Get:
      return onGet();
    case dft::HostRequest::Kind::DataInsert:
      return onDataInsert(*r);
    case dft::HostRequest::Kind::Close:
      return onClose();
    case dft::HostRequest::Kind::SetCursor:
    case dft::HostRequest::Kind::Insert:
      return {};
  }
  return {};
}

dft::Bytes FileTransfer::onOpen(const dft::HostRequest& r) {
  messageChannel_ = r.message;
  recordNumber_ = 1;
  lastGetReply_.clear();
  if (!r.message) {
    started_ = true;
    // An Open can only lower chunk_. The test leaves more than kMinimumChunk bytes after the
    // subtraction; a smaller record size is ignored, since it would wrap or give tiny records.
    if (r.recordSize > dft::kDataInsertOverhead + kMinimumChunk) {
      chunk_ = std::min(chunk_, size_t(r.recordSize) - dft::kDataInsertOverhead);
    }
  }
  return dft::openAck();
}

bool FileTransfer::fillPending(size_t want) {
  if (readFailed_) return false;
  // What was sent is dropped first, so that the buffer holds what is left and the new block.
  pending_.erase(pending_.begin(), pending_.begin() + ptrdiff_t(pendingAt_));
  pendingAt_ = 0;
  while (pending_.size() < want && !endOfFile_ && !file_.mustWait(TransferFile::Need::Read, 0)) {
    // Binary bytes are read straight into the buffer; text goes through its conversion.
    const size_t have = pending_.size();
    std::span<uint8_t> into;
    if (mode_.ascii) {
      block_.resize(kReadBlock);
      into = block_;
    } else {
      pending_.resize(have + kReadBlock);
      into = std::span(pending_).subspan(have);
    }
    std::optional<size_t> n = file_.read(into);
    if (!mode_.ascii) pending_.resize(have + n.value_or(0));
    if (!n) {
      readFailed_ = true;
      return false;
    }
    if (*n == 0) {
      endOfFile_ = true;
      break;
    }
    bytes_ += *n;
    if (mode_.ascii) toHost_.convert(std::span(block_).first(*n), pending_);
  }
  return true;
}

void FileTransfer::fileWork() {
  if (!mode_.upload) {
    writeBehind_ = true;
    if (unwritten_.size() >= kReadBlock) flushWrites();
    return;
  }
  if (started_ && !messageChannel_ && !refused_ && !endOfFile_ &&
      pending_.size() - pendingAt_ < chunk_) {
    fillPending(chunk_);
  }
}

bool FileTransfer::flushWrites() {
  if (!unwritten_.empty() && !writeFailed_ &&
      !file_.mustWait(TransferFile::Need::Write, unwritten_.size())) {
    if (file_.write(unwritten_)) {
      bytes_ += unwritten_.size();
    } else {
      writeFailed_ = true;
    }
    unwritten_.clear();
  }
  if (writeFailed_) unwritten_.clear();
  return !writeFailed_;
}

dft::Bytes FileTransfer::acknowledge(uint32_t record) {
  if (unwritten_.size() > kUnwrittenMost) flushWrites();
  if (unwritten_.size() > kUnwrittenMost) {
    held_ = Held::DataInsert;
    heldRecord_ = record;
    return {};
  }
  return dft::insertAck(record);
}

dft::Bytes FileTransfer::closeData() {
  flushWrites();
  const bool unfinished =
      !writeFailed_ && (!unwritten_.empty() || file_.mustWait(TransferFile::Need::Flush, 0));
  if (unfinished && !cancelRequested_) {
    held_ = Held::Close;
    return {};
  }
  if (unfinished) {
    // Cancelled while the file had not taken everything: what is left is lost.
    outcome_.cancelled = true;
    writeFailed_ = true;
  }
  if (writeFailed_ || !file_.flush()) outcome_.localWriteFailed = true;
  return dft::closeAck();
}

dft::Bytes FileTransfer::resume() {
  const Held held = held_;
  held_ = Held::None;
  switch (held) {
    case Held::None:
      return {};
    case Held::Get:
      return onGet();
    case Held::DataInsert:
      if (cancelRequested_) {
        outcome_.cancelled = true;
        return refuse(dft::kDataInsert);
      }
      return acknowledge(heldRecord_);
    case Held::Close:
      return closeData();
  }
  return {};
}

dft::Bytes FileTransfer::onGet() {
  if (!mode_.upload || messageChannel_ || refused_) return refuse(dft::kGet);
  if (cancelRequested_) {
    outcome_.cancelled = true;
    return refuse(dft::kGet);
  }
  if (pending_.size() - pendingAt_ < chunk_ && !fillPending(chunk_)) {
    outcome_.localReadFailed = true;
    return refuse(dft::kGet);
  }
  if (pending_.size() == pendingAt_) {
    if (!endOfFile_) {
      // Nothing read yet, and the file would wait: the answer comes with resume().
      held_ = Held::Get;
      lastGetReply_.clear();
      return {};
    }
    lastGetReply_ = dft::getEndOfFile();
    return lastGetReply_;
  }
  size_t n = std::min(chunk_, pending_.size() - pendingAt_);
  lastGetReply_ = dft::getReply(recordNumber_++, std::span(pending_).subspan(pendingAt_, n));
  pendingAt_ += n;
  return lastGetReply_;
}

dft::Bytes FileTransfer::onDataInsert(const dft::HostRequest& r) {
  if (messageChannel_) {
    takeMessage(r.data);
    return dft::insertAck(recordNumber_++);
  }
  if (mode_.upload || refused_) return refuse(dft::kDataInsert);
  if (cancelRequested_) {
    outcome_.cancelled = true;
    return refuse(dft::kDataInsert);
  }
  if (writeFailed_) {
    outcome_.localWriteFailed = true;
    return refuse(dft::kDataInsert);
  }
  if (mode_.ascii) {
    fromHost_.convert(r.data, unwritten_);
  } else {
    unwritten_.insert(unwritten_.end(), r.data.begin(), r.data.end());
  }
  // Until fileWork() is first called, each record is written before it is acknowledged.
  if (!writeBehind_ && !flushWrites()) {
    outcome_.localWriteFailed = true;
    return refuse(dft::kDataInsert);
  }
  return acknowledge(recordNumber_++);
}

dft::Bytes FileTransfer::onClose() {
  if (messageChannel_) finished_ = true;
  lastGetReply_.clear();
  if (!messageChannel_ && !mode_.upload) return closeData();
  return dft::closeAck();
}

dft::Bytes FileTransfer::refuse(uint16_t request) {
  refused_ = true;
  held_ = Held::None;
  lastGetReply_.clear();
  return dft::errorReply(request, dft::kErrorCommandFailed);
}

void FileTransfer::takeMessage(std::span<const uint8_t> text) {
  auto end = std::find(text.begin(), text.end(), kMessageEnd);
  std::string message(text.begin(), end);
  while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back()))) {
    message.pop_back();
  }
  outcome_.messageReceived = true;
  outcome_.messageNumber = numberAfter(message, "TRANS");
  // INW0001 gives 1 + 100 = 101, which success() accepts; the offset keeps INW0003 and INW0004
  // from passing for TRANS03 and TRANS04.
  if (int cics = numberAfter(message, "INW"); cics >= 0) outcome_.messageNumber = cics + 100;
  outcome_.message = std::move(message);
}

}  // namespace tn3270
