// A recording written to a file as the session goes: the header once the terminal and the
// host have negotiated (at the first record), then each line as it comes, so that a session
// that ends abruptly leaves what it had, and last who closed the connection. The file is the
// user's alone (mode 0600, never through a link, see platform/user_file.h) and starts empty.
// Non-display fields the terminal sends are masked unless secrets are kept. Time offsets run
// from the connection's start. A connection that never got as far as the terminal naming its
// type leaves no file. Each further connection of the session goes to a file of its own,
// numbered as recording_files.h says.
//
//   std::string error;
//   auto r = SessionRecorder::open("logon.rec", SessionRecorder::Secrets::Masked, &error);
//   r->fromHost(bytes);   // what the host sent, as read off the wire
//   r->toHost(bytes);     // what the terminal sent
//   r->closed(tn3270::WireTap::Closer::Terminal);
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "recording/recording_writer.h"
#include "recording/wire_capture.h"
#include "tn3270/wire_tap.h"

namespace recording {

class SessionRecorder : public tn3270::WireTap {
 public:
  enum class Secrets : uint8_t { Masked, Kept };

  // nullptr and "cannot write recording FILE: why" when the file cannot be had.
  static std::unique_ptr<SessionRecorder> open(const std::string& path, Secrets secrets,
                                               std::string* error);
  // Writes what is left, as finish(Ender::Unknown).
  ~SessionRecorder() override;
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  void fromHost(std::span<const uint8_t> bytes) override;
  void toHost(std::span<const uint8_t> bytes) override;
  void closed(Closer by) override;
  bool nextConnection(std::string* error) override;

  // Ends the connection's file: what is left, then who closed the connection. False when the
  // terminal never named its type: the file is removed then. Bytes after it are not recorded.
  bool finish(Ender ended);
  // The file of the connection under way, or of the last one.
  const std::string& path() const { return path_; }

 private:
  SessionRecorder(std::FILE* file, std::string path, Secrets secrets);
  uint64_t offsetMs() const;
  // Writes the lines taken so far once the header is known, or `always`.
  void write(bool always);

  std::FILE* file_;  // nullptr once finished
  std::string firstPath_, path_;
  size_t connections_ = 1;
  bool secretsKept_;
  bool kept_ = false;  // what finish() said
  int64_t startMs_;
  WireCapture capture_;
  std::optional<RecordingWriter> writer_;
};

// The recorder of a session option record=FILE, secrets masked.
std::unique_ptr<tn3270::WireTap> openSessionRecording(const std::string& path, std::string* error);

}  // namespace recording
