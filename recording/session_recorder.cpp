#include "recording/session_recorder.h"

#include "platform/poll_wait.h"
#include "platform/user_file.h"

namespace recording {

std::unique_ptr<SessionRecorder> SessionRecorder::open(const std::string& path, Secrets secrets,
                                                       std::string* error) {
  std::string why;
  std::FILE* file = platform::openUserStream(path, platform::UserFileWrite::Empty, &why);
  if (file == nullptr) {
    *error = "cannot write recording " + path + ": " + why;
    return nullptr;
  }
  return std::unique_ptr<SessionRecorder>(new SessionRecorder(file, secrets));
}

SessionRecorder::SessionRecorder(std::FILE* file, Secrets secrets)
    : file_(file), secretsKept_(secrets == Secrets::Kept), startMs_(platform::monotonicMs()) {}

SessionRecorder::~SessionRecorder() {
  write(true);
  std::fclose(file_);
}

uint64_t SessionRecorder::offsetMs() const {
  int64_t now = platform::monotonicMs();
  return now > startMs_ ? uint64_t(now - startMs_) : 0;
}

void SessionRecorder::fromHost(std::span<const uint8_t> bytes) {
  capture_.fromHost(bytes, offsetMs());
  write(false);
}

void SessionRecorder::toHost(std::span<const uint8_t> bytes) {
  capture_.toHost(bytes, offsetMs());
  write(false);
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
