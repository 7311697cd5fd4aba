#include "recording/session_recorder.h"

#include "platform/poll_wait.h"
#include "platform/user_file.h"
#include "recording/recording_files.h"

namespace recording {

std::unique_ptr<SessionRecorder> SessionRecorder::open(const std::string& path, Secrets secrets,
                                                       std::string* error) {
  std::string why;
  std::FILE* file = platform::openUserStream(path, platform::UserFileWrite::Empty, &why);
  if (file == nullptr) {
    *error = "cannot write recording " + path + ": " + why;
    return nullptr;
  }
  return std::unique_ptr<SessionRecorder>(new SessionRecorder(file, path, secrets));
}

SessionRecorder::SessionRecorder(std::FILE* file, std::string path, Secrets secrets)
    : file_(file),
      firstPath_(path),
      path_(std::move(path)),
      secretsKept_(secrets == Secrets::Kept),
      startMs_(platform::monotonicMs()) {}

SessionRecorder::~SessionRecorder() {
  finish(Ender::Unknown);
}

uint64_t SessionRecorder::offsetMs() const {
  int64_t now = platform::monotonicMs();
  return now > startMs_ ? uint64_t(now - startMs_) : 0;
}

void SessionRecorder::fromHost(std::span<const uint8_t> bytes) {
  if (file_ == nullptr) return;
  capture_.fromHost(bytes, offsetMs());
  write(false);
}

void SessionRecorder::toHost(std::span<const uint8_t> bytes) {
  if (file_ == nullptr) return;
  capture_.toHost(bytes, offsetMs());
  write(false);
}

void SessionRecorder::closed(Closer by) {
  finish(by == Closer::Host ? Ender::Host : Ender::Terminal);
}

bool SessionRecorder::nextConnection(std::string* error) {
  finish(Ender::Unknown);
  std::string path = recordingFileFor(firstPath_, ++connections_);
  std::string why;
  file_ = platform::openUserStream(path, platform::UserFileWrite::Empty, &why);
  if (file_ == nullptr) {
    *error = "cannot write recording " + path + ": " + why;
    return false;
  }
  path_ = path;
  startMs_ = platform::monotonicMs();
  capture_ = WireCapture();
  writer_.reset();
  return true;
}

bool SessionRecorder::finish(Ender ended) {
  if (file_ == nullptr) return kept_;
  kept_ = !capture_.recording().terminalType.empty();
  if (kept_) {
    write(true);
    std::string end = RecordingWriter::ending(ended);
    std::fwrite(end.data(), 1, end.size(), file_);
  }
  std::fclose(file_);
  file_ = nullptr;
  // Without the terminal type the file would not read back as a recording.
  if (!kept_) std::remove(path_.c_str());
  return kept_;
}

void SessionRecorder::write(bool always) {
  if (!writer_) {
    if (!always && !capture_.negotiated()) return;
    Recording header = capture_.recording();
    header.secretsKept = secretsKept_;
    writer_.emplace(header);
    std::string text = writer_->header();
    std::fwrite(text.data(), 1, text.size(), file_);
  }
  std::string text;
  for (const RecordLine& line : capture_.takeLines()) text += writer_->line(line);
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fflush(file_);
}

std::unique_ptr<tn3270::WireTap> openSessionRecording(const std::string& path, std::string* error) {
  return SessionRecorder::open(path, SessionRecorder::Secrets::Masked, error);
}

}  // namespace recording
