// The shared screen of one session: the agent writes it, every attached client maps it
// read-only and copies it without a round trip to the agent.
//
//   agent::RegionWriter writer;                  // in the agent
//   writer.create(&error);
//   writer.publish(session.snapshot(), holders); // after every change
//   int fd = writer.shareDescriptor();           // passed to a client at attach
//
//   agent::RegionReader reader;                  // in the client
//   reader.attach(fd, link.fd(), &error);
//   agent::RegionState state;
//   if (!reader.read(&state)) ...                // one consistent copy, or the agent has gone
//   reader.waitForChange(seen, 100);             // sleeps on the futex word
//
// Layout: a header of 32- and 64-bit words (the text state among them as one copy of
// tn3270::ImageHeader), then the cells as tn3270::Cell's own bytes, then
// the screen as text (tn3270::ScreenImage's text) for copies that need nothing else. Every
// header word is read and written as a relaxed atomic under a sequence lock, and the cells and
// the text are copied whole (memcpy) under it: the writer makes `sequence` odd, writes, and
// makes it even again; a reader copies and retries when `sequence` was odd or moved, so that a
// copy torn by a write is never used. A read copies only what it answers: the header alone for
// the cursor, the keyboard and the update counts; the status words for the OIA and who holds
// what; the cells only for a full copy. After each publish the writer bumps `changes` and wakes
// the futex waiters on it. A reader that finds a write under way looks again for a few
// microseconds, then sleeps on `changes`; should the word stay odd while the writer's link has
// closed (the agent died in the middle of a publish), the read gives up instead of waiting for
// good. The memory file is sealed against writes from anyone but the agent's own mapping.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

#include "platform/shared_memory.h"
#include "sessions/protocol.h"
#include "tn3270/screen_image.h"
#include "tn3270/session.h"

namespace sessions::agent {

inline constexpr std::uint32_t kRegionMagic = 0x544C5653;  // "SVLT"
inline constexpr std::uint32_t kRegionVersion = 4;
inline constexpr std::size_t kRegionCells = 27 * 132;  // the largest model (5)
inline constexpr std::size_t kRegionTextWords = 32;    // 256 bytes: the disconnect reason
inline constexpr std::size_t kRegionNameWords = 8;     // 64 bytes: a window name and its NUL
static_assert(kRegionNameWords * 8 > kMaxWindowName);

struct RegionLayout {
  std::atomic<std::uint32_t> magic;
  std::atomic<std::uint32_t> version;
  std::atomic<std::uint32_t> sequence;  // odd while a write is under way
  std::atomic<std::uint32_t> changes;   // futex word: one more after every publish
  // The text state as tn3270::ImageHeader's own bytes, copied whole like the cells.
  alignas(16) unsigned char imageHeader[sizeof(tn3270::ImageHeader)];
  std::atomic<std::uint64_t> screenUpdates;
  std::atomic<std::uint64_t> oiaUpdates;
  std::atomic<std::uint64_t> geometry;    // rows | cols << 16 | cursor << 32 | code page << 48
  std::atomic<std::uint64_t> modelSizes;  // default rows, cols, alternate rows, cols (16 each)
  std::atomic<std::uint64_t> state;       // connection, lock, error, insert, TLS, taken over
  std::atomic<std::uint64_t> holders;     // pid holding RESERVE | pid intercepting << 32
  std::atomic<std::uint64_t> luName[2];
  std::atomic<std::uint64_t> deviceType[4];
  std::atomic<std::uint64_t> disconnectReason[kRegionTextWords];
  std::atomic<std::uint64_t> terminals;  // terminals attached | client changes << 32
  std::atomic<std::uint64_t> windowName[kRegionNameWords];
  std::atomic<std::uint64_t> switchName[kRegionNameWords];
  std::atomic<std::uint64_t> alarms;          // the host's alarms
  std::atomic<std::uint64_t> operatorEvents;  // keys rejected | close requests held << 32
  alignas(8) unsigned char cells[kRegionCells * sizeof(tn3270::Cell)];
  alignas(8) char image[kRegionCells];
};
static_assert(std::is_trivially_copyable_v<tn3270::Cell>);
static_assert(std::is_trivially_copyable_v<tn3270::ImageHeader>);
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

// What the agent adds to the screen: who holds what, who watches, the names programs gave the
// session's window, and what the people at its terminals did for the programs.
struct RegionHolders {
  std::uint32_t reservePid = 0;    // the program holding RESERVE, 0 for none
  std::uint32_t interceptPid = 0;  // the program intercepting keys, 0 for none
  bool takenOver = false;          // a person has taken the session over
  std::uint32_t terminals = 0;     // terminals attached
  std::string windowName;          // the window title a program set; empty for none
  std::string switchName;          // the switch name a program set; empty for none
  // Keys an intercepting program rejected: each sounds the alarm, so a reader's
  // snapshot.alarms counts them with the host's.
  std::uint32_t rejects = 0;
  // Close requests a terminal made while a program intercepted the close.
  std::uint32_t closeRequests = 0;
  // One more whenever the agent's listing of the session's clients changed (who is attached,
  // their options and claims, the names): a terminal asks for the listing again only then.
  std::uint32_t clientChanges = 0;
  bool operator==(const RegionHolders&) const = default;
};

struct RegionState {
  tn3270::Snapshot snapshot;
  RegionHolders holders;
};

// Everything but the screen: the OIA, the code page and who holds what.
struct RegionStatus {
  tn3270::Oia oia;
  const tn3270::CodePage* codePage = nullptr;
  RegionHolders holders;
};

class RegionWriter {
 public:
  RegionWriter() = default;
  ~RegionWriter();
  RegionWriter(const RegionWriter&) = delete;
  RegionWriter& operator=(const RegionWriter&) = delete;

  bool create(std::string* error);
  // One writer at a time: the caller serialises publish calls.
  void publish(const tn3270::Snapshot& snapshot, const RegionHolders& holders);
  // A new read-only descriptor for a client (the caller closes it once sent).
  int shareDescriptor() const;

 private:
  platform::SharedMemory memory_;
  RegionLayout* layout_ = nullptr;
  const tn3270::CodePage* tablePage_ = nullptr;
  tn3270::TextTable table_{};
  tn3270::ScreenImage image_;
};

class RegionReader {
 public:
  RegionReader() = default;
  ~RegionReader();
  RegionReader(const RegionReader&) = delete;
  RegionReader& operator=(const RegionReader&) = delete;

  // Maps the region; takes the descriptor over, also on failure. writerLink is this client's
  // connection to the agent (not taken over): its hang-up says the writer has gone.
  bool attach(int fd, int writerLink, std::string* error);
  bool attached() const { return layout_ != nullptr; }

  std::uint32_t changes() const { return layout_->changes.load(std::memory_order_acquire); }
  // One consistent copy; false, with *state unchanged, when a write stayed under way and the
  // writer has gone.
  [[nodiscard]] bool read(RegionState* state) const;
  // The status words alone, without the screen; nothing when the writer has gone in the middle
  // of a write.
  std::optional<RegionStatus> status() const;
  // The screen's text state, and its text from a position (0-based) into out, up to out's size
  // or the end of the screen: as tn3270::Session::header and copyText. False when a write
  // stayed under way and the writer has gone.
  [[nodiscard]] bool header(tn3270::ImageHeader* header) const;
  [[nodiscard]] bool copyText(std::uint16_t from, std::span<char> out,
                              tn3270::ImageHeader* header) const;
  // Sleeps until `changes` differs from seen, or timeoutMs has passed (-1: no limit).
  void waitForChange(std::uint32_t seen, int timeoutMs) const;
  // Wakes this process's threads asleep in waitForChange, as a publish would.
  void wakeWaiters() const;

 private:
  // The even sequence word a copy starts from, once no write is under way; nothing when one
  // stays under way and the writer has gone. The usual case, no write under way, is one load.
  // (Out-parameters rather than std::optional here and in header and copyText: a value built
  // in pieces and then copied whole stalls the processor's store forwarding, which is most of
  // a header read's cost.)
  [[nodiscard]] bool settledSequence(std::uint32_t* settled) const {
    *settled = layout_->sequence.load(std::memory_order_acquire);
    return (*settled & 1) == 0 || waitForWrite(settled);
  }
  bool waitForWrite(std::uint32_t* sequence) const;
  // Runs copy until it ran with no write under way or in between; false when the writer has
  // gone in the middle of one.
  template <typename Copy>
  bool consistent(const Copy& copy) const;

  platform::SharedMemory memory_;
  const RegionLayout* layout_ = nullptr;
  int writerLink_ = -1;
};

}  // namespace sessions::agent
