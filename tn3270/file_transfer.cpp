#include "tn3270/file_transfer.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tn3270 {
namespace {

// A Get reply record carries bufferSize - 27 data bytes at most (room the host side keeps
// for its own headers), and the host's Open names the largest field it takes.
constexpr size_t kBufferReserve = 27;
constexpr size_t kMinimumChunk = 64;

constexpr uint8_t kMessageEnd = '$';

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
  while (pending_.size() < want && !endOfFile_) {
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
  if (!unwritten_.empty() && !writeFailed_) {
    if (file_.write(unwritten_)) {
      bytes_ += unwritten_.size();
    } else {
      writeFailed_ = true;
    }
  }
  unwritten_.clear();
  return !writeFailed_;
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
  if (writeBehind_) {
    if (mode_.ascii) {
      fromHost_.convert(r.data, unwritten_);
    } else {
      unwritten_.insert(unwritten_.end(), r.data.begin(), r.data.end());
    }
    return dft::insertAck(recordNumber_++);
  }
  bool written;
  if (mode_.ascii) {
    std::vector<uint8_t> local;
    fromHost_.convert(r.data, local);
    written = file_.write(local);
    if (written) bytes_ += local.size();
  } else {
    written = file_.write(r.data);
    if (written) bytes_ += r.data.size();
  }
  if (!written) {
    outcome_.localWriteFailed = true;
    return refuse(dft::kDataInsert);
  }
  return dft::insertAck(recordNumber_++);
}

dft::Bytes FileTransfer::onClose() {
  if (messageChannel_) finished_ = true;
  if (!messageChannel_ && !mode_.upload && !flushWrites()) outcome_.localWriteFailed = true;
  lastGetReply_.clear();
  return dft::closeAck();
}

dft::Bytes FileTransfer::refuse(uint16_t request) {
  refused_ = true;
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
  if (int cics = numberAfter(message, "INW"); cics >= 0) outcome_.messageNumber = cics + 100;
  outcome_.message = std::move(message);
}

}  // namespace tn3270
