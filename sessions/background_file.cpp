#include "sessions/background_file.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/poll_wait.h"
#include "platform/socket_io.h"
#include "platform/stream_io.h"

namespace sessions {
namespace {

// What the buffer holds at most: read ahead of the transfer, or given to be written.
constexpr std::size_t kBuffered = 256 * 1024;
constexpr std::size_t kBlock = 64 * 1024;  // one read or write of the file
// How long the end of a transfer waits for the thread to stop before leaving it.
constexpr std::chrono::seconds kStopWait{1};

}  // namespace

// Shared by the file and its thread, which may outlive the file while a system call holds it.
struct BackgroundFile::State {
  int fd = -1;  // the duplicate, closed by the thread
  bool upload = false;
  std::function<void()> ready;
  platform::Waker stopRing;

  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::uint8_t> buffer;  // upload: read, from `taken` on not yet taken; download:
  std::size_t taken = 0;             // given, not yet written
  bool writing = false;              // download: the thread writes what it took
  bool end = false;                  // upload: the end of the file is read
  platform::Os2Error error = platform::kNoError;
  bool wanted = false;   // the transfer would have waited: tell it of the next change
  bool inReady = false;  // the thread is in the `ready` call
  bool stop = false;
  bool ended = false;

  std::size_t unread() const { return buffer.size() - taken; }

  // After a change under the lock: calls `ready` (outside it) when the transfer waits for one.
  void tell(std::unique_lock<std::mutex>& guard) {
    changed.notify_all();
    if (!wanted || stop) return;
    wanted = false;
    inReady = true;
    guard.unlock();
    ready();
    guard.lock();
    inReady = false;
    changed.notify_all();
  }

  void readAhead() {
    std::vector<std::uint8_t> block(kBlock);
    std::unique_lock<std::mutex> guard(lock);
    while (!stop && !end && error == platform::kNoError) {
      changed.wait(guard, [&] { return stop || unread() < kBuffered; });
      if (stop) break;
      const std::size_t room = std::min(kBlock, kBuffered - unread());
      guard.unlock();
      const platform::StreamResult r =
          platform::readWhenReady(fd, std::span(block).first(room), stopRing.fd());
      guard.lock();
      if (r.status == platform::StreamStatus::Stopped) break;
      if (r.status == platform::StreamStatus::Done) {
        buffer.erase(buffer.begin(), buffer.begin() + std::ptrdiff_t(taken));
        taken = 0;
        buffer.insert(buffer.end(), block.begin(), block.begin() + std::ptrdiff_t(r.count));
      } else if (r.status == platform::StreamStatus::End) {
        end = true;
      } else {
        error = r.error;
      }
      tell(guard);
    }
  }

  void writeBehind() {
    platform::blockBrokenPipeSignal();
    std::vector<std::uint8_t> block;
    std::unique_lock<std::mutex> guard(lock);
    while (!stop && error == platform::kNoError) {
      changed.wait(guard, [&] { return stop || !buffer.empty(); });
      if (stop) break;
      block.swap(buffer);
      buffer.clear();
      writing = true;
      guard.unlock();
      platform::StreamResult r{platform::StreamStatus::Done};
      for (std::size_t done = 0; done < block.size() && r.status == platform::StreamStatus::Done;
           done += r.count) {
        r = platform::writeWhenReady(fd, std::span(block).subspan(done), stopRing.fd());
      }
      guard.lock();
      writing = false;
      if (r.status == platform::StreamStatus::Stopped) break;
      if (r.status == platform::StreamStatus::Failed) error = r.error;
      tell(guard);
    }
  }

  void run() {
    if (upload) {
      readAhead();
    } else {
      writeBehind();
    }
    platform::closeFd(fd);
    std::lock_guard<std::mutex> guard(lock);
    ended = true;
    changed.notify_all();
  }
};

BackgroundFile::BackgroundFile(int fd, bool upload, std::function<void()> ready)
    : state_(std::make_shared<State>()) {
  state_->fd = platform::duplicateDescriptor(fd);
  state_->upload = upload;
  state_->ready = std::move(ready);
  if (state_->fd < 0) {
    state_->error = platform::kTooManyOpenFiles;
    state_->ended = true;
    return;
  }
  thread_ = std::thread([state = state_] { state->run(); });
}

BackgroundFile::~BackgroundFile() {
  {
    std::unique_lock<std::mutex> guard(state_->lock);
    state_->stop = true;
    state_->changed.notify_all();
    state_->stopRing.ring();
    // Once stopped it calls `ready` no more; one call under way is let finish.
    state_->changed.wait(guard, [&] { return !state_->inReady; });
    state_->changed.wait_for(guard, kStopWait, [&] { return state_->ended; });
    if (!state_->ended && thread_.joinable()) {
      thread_.detach();
      return;
    }
  }
  if (thread_.joinable()) thread_.join();
}

std::optional<size_t> BackgroundFile::read(std::span<uint8_t> into) {
  std::unique_lock<std::mutex> guard(state_->lock);
  // The transfer asked mustWait first: this does not wait in practice.
  state_->changed.wait(guard, [&] {
    return state_->unread() > 0 || state_->end || state_->error != platform::kNoError ||
           state_->ended;
  });
  const std::size_t n = std::min(into.size(), state_->unread());
  std::copy_n(state_->buffer.begin() + std::ptrdiff_t(state_->taken), n, into.begin());
  state_->taken += n;
  state_->changed.notify_all();
  if (n == 0 && state_->error != platform::kNoError) return std::nullopt;
  if (n == 0 && !state_->end) return std::nullopt;  // the thread ended without the end
  return n;
}

bool BackgroundFile::write(std::span<const uint8_t> data) {
  std::unique_lock<std::mutex> guard(state_->lock);
  state_->changed.wait(guard, [&] {
    return state_->buffer.empty() || state_->buffer.size() + data.size() <= kBuffered ||
           state_->error != platform::kNoError || state_->ended;
  });
  if (state_->error != platform::kNoError || state_->ended) return false;
  state_->buffer.insert(state_->buffer.end(), data.begin(), data.end());
  state_->changed.notify_all();
  return true;
}

bool BackgroundFile::mustWait(Need need, size_t bytes) const {
  std::lock_guard<std::mutex> guard(state_->lock);
  if (state_->error != platform::kNoError || state_->ended) return false;
  bool waits = false;
  switch (need) {
    case Need::Read:
      waits = state_->unread() == 0 && !state_->end;
      break;
    case Need::Write:
      waits = !state_->buffer.empty() && state_->buffer.size() + bytes > kBuffered;
      break;
    case Need::Flush:
      waits = !state_->buffer.empty() || state_->writing;
      break;
  }
  if (waits) state_->wanted = true;
  return waits;
}

bool BackgroundFile::flush() {
  std::unique_lock<std::mutex> guard(state_->lock);
  state_->changed.wait(guard, [&] {
    return (state_->buffer.empty() && !state_->writing) || state_->error != platform::kNoError ||
           state_->ended;
  });
  return state_->error == platform::kNoError && state_->buffer.empty();
}

platform::Os2Error BackgroundFile::error() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->error;
}

}  // namespace sessions
