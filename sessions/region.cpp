#include "sessions/region.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <string_view>

#include "platform/poll_wait.h"
#include "platform/socket_io.h"
#include "tn3270/dbcs_pc_encoding.h"

namespace sessions::agent {
namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
// A publish takes a few microseconds: a reader that finds one under way looks again for this
// long before it sleeps on the futex word.
constexpr std::chrono::microseconds kWriteSpin{5};
// How long a reader sleeps at most before it looks whether the writer still lives.
constexpr int kWriterLookMs = 10;

// The state word: the connection, the keyboard lock and the operator error a byte each, then
// insert mode (bit 24), TLS (32), TLS abandoned (33) and the take-over flag (40). A reader
// takes a byte past an enum's last member as its last. Each field decodes on its own, so that
// a copy of the text decodes only what its header needs.
std::uint64_t packState(const tn3270::Oia& oia, bool takenOver) {
  return std::uint64_t(oia.connection) | std::uint64_t(oia.lock) << 8 |
         std::uint64_t(oia.error) << 16 | std::uint64_t(oia.insertMode) << 24 |
         std::uint64_t(oia.tls) << 32 | std::uint64_t(oia.tlsAbandoned) << 33 |
         std::uint64_t(takenOver) << 40;
}

class StateWord {
 public:
  explicit StateWord(std::uint64_t word) : word_(word) {}
  tn3270::ConnectionState connection() const {
    return byteAt(0, tn3270::ConnectionState::Tn3270eLuLu);
  }
  tn3270::Lock lock() const { return byteAt(8, tn3270::Lock::NotConnected); }
  tn3270::OperatorError error() const { return byteAt(16, tn3270::OperatorError::MinusFunction); }
  bool insertMode() const { return bit(24); }
  bool tls() const { return bit(32); }
  bool tlsAbandoned() const { return bit(33); }
  bool takenOver() const { return bit(40); }

 private:
  template <typename Enum>
  Enum byteAt(int shift, Enum last) const {
    return static_cast<Enum>(std::min<std::uint64_t>((word_ >> shift) & 0xFF, std::uint64_t(last)));
  }
  bool bit(int at) const { return ((word_ >> at) & 1) != 0; }

  std::uint64_t word_;
};

template <std::size_t N>
void storeText(std::atomic<std::uint64_t> (&words)[N], std::string_view text) {
  std::array<char, N * 8> bytes{};
  std::memcpy(bytes.data(), text.data(), std::min(text.size(), bytes.size() - 1));
  for (std::size_t i = 0; i < N; ++i) {
    std::uint64_t w = 0;
    std::memcpy(&w, bytes.data() + i * 8, 8);
    words[i].store(w, kRelaxed);
  }
}

template <std::size_t N>
void loadText(const std::atomic<std::uint64_t> (&words)[N], std::array<char, N * 8>& bytes) {
  for (std::size_t i = 0; i < N; ++i) {
    const std::uint64_t w = words[i].load(kRelaxed);
    std::memcpy(bytes.data() + i * 8, &w, 8);
  }
}

template <std::size_t N>
std::string textOf(const std::array<char, N>& bytes) {
  return std::string(bytes.data(), strnlen(bytes.data(), N));
}

// The status words of one read, copied under the lock and decoded after it.
struct StatusWords {
  std::uint64_t geometry, state, holders, terminals, events;
  std::array<char, 16> luName;
  std::array<char, 32> deviceType;
  std::array<char, kRegionTextWords * 8> disconnectReason;
  std::array<char, kRegionNameWords * 8> windowName, switchName;
};

void loadStatus(const RegionLayout& l, StatusWords& c) {
  c.geometry = l.geometry.load(kRelaxed);
  c.state = l.state.load(kRelaxed);
  c.holders = l.holders.load(kRelaxed);
  c.terminals = l.terminals.load(kRelaxed);
  c.events = l.operatorEvents.load(kRelaxed);
  loadText(l.luName, c.luName);
  loadText(l.deviceType, c.deviceType);
  loadText(l.disconnectReason, c.disconnectReason);
  loadText(l.windowName, c.windowName);
  loadText(l.switchName, c.switchName);
}

const tn3270::CodePage* codePageNumbered(std::uint16_t number) {
  static thread_local const tn3270::CodePage* last = &tn3270::defaultCodePage();
  if (last->number != number) {
    const tn3270::CodePage* found = tn3270::findCodePage(std::to_string(number));
    last = found != nullptr ? found : &tn3270::defaultCodePage();
  }
  return last;
}

void decodeStatus(const StatusWords& c, RegionStatus* status) {
  status->codePage = codePageNumbered(static_cast<std::uint16_t>(c.geometry >> 48));
  tn3270::Oia& oia = status->oia;
  const StateWord word(c.state);
  oia.connection = word.connection();
  oia.lock = word.lock();
  oia.error = word.error();
  oia.insertMode = word.insertMode();
  oia.tls = word.tls();
  oia.tlsAbandoned = word.tlsAbandoned();
  oia.luName = textOf(c.luName);
  oia.deviceType = textOf(c.deviceType);
  oia.disconnectReason = textOf(c.disconnectReason);
  RegionHolders& holders = status->holders;
  holders.takenOver = word.takenOver();
  holders.reservePid = static_cast<std::uint32_t>(c.holders);
  holders.interceptPid = static_cast<std::uint32_t>(c.holders >> 32);
  holders.terminals = static_cast<std::uint32_t>(c.terminals);
  holders.clientChanges = static_cast<std::uint32_t>(c.terminals >> 32);
  holders.windowName = textOf(c.windowName);
  holders.switchName = textOf(c.switchName);
  holders.rejects = static_cast<std::uint32_t>(c.events);
  holders.closeRequests = static_cast<std::uint32_t>(c.events >> 32);
}

// The screen's size from the geometry word; 24 by 80 and no position to copy before the first
// publish.
struct Size {
  std::uint16_t rows = 24, cols = 80;
  std::size_t positions = 0;
};

Size sizeOf(std::uint64_t geometry) {
  const auto rows = static_cast<std::uint16_t>(geometry);
  const auto cols = static_cast<std::uint16_t>(geometry >> 16);
  const std::size_t positions = std::size_t(rows) * cols;
  if (positions == 0 || positions > kRegionCells) return {};
  return {rows, cols, positions};
}

}  // namespace

RegionWriter::~RegionWriter() {
  platform::releaseSharedMemory(&memory_);
}

bool RegionWriter::create(std::string* error) {
  if (!platform::createSealedMemory(sizeof(RegionLayout), &memory_, error)) return false;
  layout_ = static_cast<RegionLayout*>(memory_.address);
  const tn3270::ImageHeader none;  // 24 by 80, disconnected, until the first publish
  std::memcpy(layout_->imageHeader, &none, sizeof none);
  layout_->magic.store(kRegionMagic, kRelaxed);
  layout_->version.store(kRegionVersion, std::memory_order_release);
  return true;
}

void RegionWriter::publish(const tn3270::Snapshot& shot, const RegionHolders& holders) {
  RegionLayout& l = *layout_;
  const std::uint32_t seq = l.sequence.load(kRelaxed);
  l.sequence.store(seq + 1, kRelaxed);
  std::atomic_thread_fence(std::memory_order_release);

  const tn3270::Screen& screen = shot.screen;
  tn3270::ImageHeader header;
  header.screenUpdates = shot.screenUpdates;
  header.oiaUpdates = shot.oiaUpdates;
  header.rows = screen.rows();
  header.cols = screen.cols();
  header.cursor = screen.cursor();
  header.connection = shot.oia.connection;
  header.lock = shot.oia.lock;
  header.insertMode = shot.oia.insertMode;
  std::memcpy(l.imageHeader, &header, sizeof header);
  l.screenUpdates.store(shot.screenUpdates, kRelaxed);
  l.oiaUpdates.store(shot.oiaUpdates, kRelaxed);
  l.geometry.store(std::uint64_t(screen.rows()) | std::uint64_t(screen.cols()) << 16 |
                       std::uint64_t(screen.cursor()) << 32 |
                       std::uint64_t(shot.codePage->number) << 48,
                   kRelaxed);
  l.modelSizes.store(std::uint64_t(shot.defaultRows) | std::uint64_t(shot.defaultCols) << 16 |
                         std::uint64_t(shot.alternateRows) << 32 |
                         std::uint64_t(shot.alternateCols) << 48,
                     kRelaxed);
  const tn3270::Oia& oia = shot.oia;
  l.state.store(packState(oia, holders.takenOver), kRelaxed);
  l.holders.store(std::uint64_t(holders.reservePid) | std::uint64_t(holders.interceptPid) << 32,
                  kRelaxed);
  storeText(l.luName, oia.luName);
  storeText(l.deviceType, oia.deviceType);
  storeText(l.disconnectReason, oia.disconnectReason);
  l.terminals.store(std::uint64_t(holders.terminals) | std::uint64_t(holders.clientChanges) << 32,
                    kRelaxed);
  storeText(l.windowName, holders.windowName);
  storeText(l.switchName, holders.switchName);
  l.alarms.store(shot.alarms, kRelaxed);
  l.operatorEvents.store(
      std::uint64_t(holders.rejects) | std::uint64_t(holders.closeRequests) << 32, kRelaxed);
  const std::size_t count = std::min<std::size_t>(screen.size(), kRegionCells);
  std::memcpy(l.cells, screen.cells().data(), count * sizeof(tn3270::Cell));
  if (tablePage_ != shot.codePage) {
    table_ = tn3270::textTable(*shot.codePage);
    tablePage_ = shot.codePage;
  }
  tn3270::renderText(screen, table_, image_);
  if (const tn3270::DoubleByteSet* set = shot.codePage->doubleByteSet()) {
    tn3270::renderDoubleBytes(screen, *set, image_);
  }
  std::memcpy(l.image, image_.text, count);

  l.sequence.store(seq + 2, std::memory_order_release);
  l.changes.fetch_add(1, std::memory_order_release);
  platform::futexWakeAll(&l.changes);
}

int RegionWriter::shareDescriptor() const {
  return platform::readOnlyDescriptor(memory_);
}

RegionReader::~RegionReader() {
  platform::releaseSharedMemory(&memory_);
}

bool RegionReader::attach(int fd, int writerLink, std::string* error) {
  if (!platform::mapReadOnly(fd, sizeof(RegionLayout), &memory_, error)) {
    if (fd >= 0) platform::closeFd(fd);
    return false;
  }
  const auto* layout = static_cast<const RegionLayout*>(memory_.address);
  if (layout->magic.load(kRelaxed) != kRegionMagic ||
      layout->version.load(std::memory_order_acquire) != kRegionVersion) {
    *error = "the shared screen has another layout";
    platform::releaseSharedMemory(&memory_);
    return false;
  }
  layout_ = layout;
  writerLink_ = writerLink;
  return true;
}

bool RegionReader::waitForWrite(std::uint32_t* settled) const {
  std::uint32_t sequence = *settled;
  const RegionLayout& l = *layout_;
  const auto spinUntil = std::chrono::steady_clock::now() + kWriteSpin;
  for (;; sequence = l.sequence.load(std::memory_order_acquire)) {
    if ((sequence & 1) == 0) {
      *settled = sequence;
      return true;
    }
    if (std::chrono::steady_clock::now() < spinUntil) continue;
    // The writer bumps `changes` after it has ended the write: a wait on the value seen before
    // looking at the sequence again cannot miss it.
    const std::uint32_t seen = l.changes.load(std::memory_order_acquire);
    if (l.sequence.load(std::memory_order_acquire) != sequence) continue;
    if (platform::peerClosed(writerLink_)) return false;
    platform::futexWait(&l.changes, seen, kWriterLookMs);
  }
}

template <typename Copy>
bool RegionReader::consistent(const Copy& copy) const {
  for (;;) {
    std::uint32_t settled = 0;
    if (!settledSequence(&settled)) return false;
    copy();
    // The copies are plain loads or relaxed ones: the acquire fence keeps them before the
    // sequence's second look.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (layout_->sequence.load(kRelaxed) == settled) return true;
  }
}

bool RegionReader::read(RegionState* state) const {
  const RegionLayout& l = *layout_;
  StatusWords c;
  std::uint64_t screenUpdates = 0, oiaUpdates = 0, modelSizes = 0, alarms = 0;
  tn3270::Screen& screen = state->snapshot.screen;
  Size size;
  if (!consistent([&] {
        loadStatus(l, c);
        screenUpdates = l.screenUpdates.load(kRelaxed);
        oiaUpdates = l.oiaUpdates.load(kRelaxed);
        modelSizes = l.modelSizes.load(kRelaxed);
        alarms = l.alarms.load(kRelaxed);
        size = sizeOf(c.geometry);
        if (screen.rows() != size.rows || screen.cols() != size.cols)
          screen = tn3270::Screen(size.rows, size.cols);
        if (size.positions > 0)
          std::memcpy(static_cast<void*>(&screen.cell(0)), l.cells,
                      size.positions * sizeof(tn3270::Cell));
      }))
    return false;

  tn3270::Snapshot& shot = state->snapshot;
  if (size.positions == 0) screen = tn3270::Screen(size.rows, size.cols);  // never published
  screen.setCursor(static_cast<std::uint16_t>(c.geometry >> 32));
  shot.screenUpdates = screenUpdates;
  shot.oiaUpdates = oiaUpdates;
  shot.defaultRows = static_cast<std::uint16_t>(modelSizes);
  shot.defaultCols = static_cast<std::uint16_t>(modelSizes >> 16);
  shot.alternateRows = static_cast<std::uint16_t>(modelSizes >> 32);
  shot.alternateCols = static_cast<std::uint16_t>(modelSizes >> 48);
  RegionStatus status;
  decodeStatus(c, &status);
  shot.oia = std::move(status.oia);
  shot.codePage = status.codePage;
  state->holders = std::move(status.holders);
  shot.alarms = alarms + state->holders.rejects;
  return true;
}

std::optional<RegionStatus> RegionReader::status() const {
  StatusWords c;
  if (!consistent([&] { loadStatus(*layout_, c); })) return std::nullopt;
  RegionStatus status;
  decodeStatus(c, &status);
  return status;
}

bool RegionReader::header(tn3270::ImageHeader* header) const {
  return consistent([&] { std::memcpy(header, layout_->imageHeader, sizeof *header); });
}

bool RegionReader::copyText(std::uint16_t from, std::span<char> out,
                            tn3270::ImageHeader* header) const {
  const RegionLayout& l = *layout_;
  return consistent([&] {
    std::memcpy(header, l.imageHeader, sizeof *header);
    const std::size_t positions = header->positions();
    if (from < positions && !out.empty())
      std::memcpy(out.data(), l.image + from, std::min<std::size_t>(positions - from, out.size()));
  });
}

void RegionReader::waitForChange(std::uint32_t seen, int timeoutMs) const {
  platform::futexWait(&layout_->changes, seen, timeoutMs);
}

void RegionReader::wakeWaiters() const {
  // A wake writes nothing: the read-only mapping serves.
  platform::futexWakeAll(const_cast<std::atomic<std::uint32_t>*>(&layout_->changes));
}

}  // namespace sessions::agent
