#pragma once
// The host side of one IND$FILE transfer in DFT mode, as a state machine without I/O.
//
// The demo application starts it when the user enters an IND$FILE command, sends the records
// it returns (each a whole Write Structured Field record, F3 and D0 fields), and hands it every
// inbound record with AID 88 until finished() says so; then it writes its READY prompt again.
//
//   IndFileParse p = parseIndFileCommand(line, userId);
//   IndFileTransfer t = p.command ? IndFileTransfer(*p.command, store, clientBuffer)
//                                 : IndFileTransfer::messageOnly(p.messageNumber);
//   send(t.start());
//   on every AID 88 record r: send(t.receive(r));
//   if (t.finished()) showReady(t.message());
//
// PUT (upload): Open FT:DATA, then Get after Get until the terminal reports the end of its
// file, Close; the records become a data set in the session's store. GET (download): Open
// FT:DATA, Insert + Data Insert per chunk, each acknowledged, Close. Both end with the
// message exchange: Open FT:MSG, Insert + Data Insert of "TRANSnn text$", Close (finished
// once the Close is out: not every terminal acknowledges it).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "demohost/data_set_store.h"
#include "demohost/ind_file_command.h"

namespace demohost {

using Bytes = std::vector<uint8_t>;

class IndFileTransfer {
 public:
  // clientBuffer: the DDM buffer size from the terminal's query reply; no field the host
  // sends is larger.
  IndFileTransfer(IndFileCommand command, DataSetStore& store, size_t clientBuffer);
  // A transfer that only tells the terminal why the command was refused.
  static IndFileTransfer messageOnly(int messageNumber);

  std::vector<Bytes> start();
  std::vector<Bytes> receive(std::span<const uint8_t> record);

  bool finished() const { return state_ == State::Finished; }
  int messageNumber() const { return messageNumber_; }
  std::string message() const { return indFileMessage(messageNumber_); }

 private:
  enum class State : uint8_t {
    DataOpen,
    Uploading,
    Downloading,
    DataClose,
    MessageOpen,
    MessageSent,
    Finished,
  };

  IndFileTransfer() = default;
  std::vector<Bytes> onData(std::span<const uint8_t> record);
  std::vector<Bytes> closeData(int messageNumber);
  std::vector<Bytes> openMessage();
  std::vector<Bytes> nextDownloadChunk();
  void takeUploadBytes(std::span<const uint8_t> data);
  void endRecord();
  bool storeUpload();

  State state_ = State::MessageOpen;
  IndFileCommand command_;
  DataSetStore* store_ = nullptr;
  size_t chunk_ = 0;
  int messageNumber_ = 0;

  // PUT
  DataSet upload_;
  std::string line_;
  bool pendingCr_ = false;
  bool segmented_ = false;
  uint64_t received_ = 0;
  uint64_t room_ = 0;
  size_t recordLength_ = 0;

  // GET
  std::vector<std::string> download_;
  size_t nextRecord_ = 0;
  size_t recordSent_ = 0;  // bytes of that record's wire form (with its CR LF) already sent
};

}  // namespace demohost
