// The shared screen region: what a reader copies is what the writer published, never a mix of
// two publishes; waits wake on a publish; nothing but the agent's own mapping can write it.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <tuple>
#include <vector>

#include "sessions/region.h"

namespace sessions::agent {
namespace {

tn3270::Snapshot numbered(std::uint64_t k) {
  tn3270::Snapshot shot;
  for (std::uint16_t i = 0; i < shot.screen.size(); ++i) {
    tn3270::Cell& c = shot.screen.cell(i);
    c.value = static_cast<std::uint8_t>(k + i);
    c.ext.foreground = static_cast<std::uint8_t>(k);
  }
  shot.screen.setCursor(static_cast<std::uint16_t>(k % shot.screen.size()));
  shot.screenUpdates = k;
  shot.oiaUpdates = k * 3;
  return shot;
}

// Whether every word of a copy belongs to the same publish.
bool consistent(const tn3270::Snapshot& shot) {
  const std::uint64_t k = shot.screenUpdates;
  if (shot.oiaUpdates != k * 3 || shot.screen.cursor() != k % shot.screen.size()) return false;
  for (std::uint16_t i = 0; i < shot.screen.size(); ++i) {
    const tn3270::Cell& c = shot.screen.cell(i);
    if (c.value != static_cast<std::uint8_t>(k + i) ||
        c.ext.foreground != static_cast<std::uint8_t>(k)) {
      return false;
    }
  }
  return true;
}

// A reader's link to the writer, as a socket pair: closing the writer's end is the agent's end.
struct WriterLink {
  int ends[2] = {-1, -1};
  WriterLink() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0); }
  ~WriterLink() {
    for (int fd : ends)
      if (fd >= 0) ::close(fd);
  }
  int readerEnd() const { return ends[0]; }
  void closeWriterEnd() {
    ::close(ends[1]);
    ends[1] = -1;
  }
};

struct Pair {
  RegionWriter writer;
  WriterLink link;
  RegionReader reader;
  Pair() {
    std::string error;
    EXPECT_TRUE(writer.create(&error)) << error;
    EXPECT_TRUE(reader.attach(writer.shareDescriptor(), link.readerEnd(), &error)) << error;
  }
};

TEST(Region, AReaderCopiesWhatWasPublished) {
  Pair p;
  tn3270::Snapshot shot;
  shot.screen = tn3270::Screen(43, 80);
  shot.screen.cell(0).setAttribute(0x60);
  shot.screen.cell(1).setChar(0xC1);
  shot.screen.cell(1).ext = {0xF2, 0xF4, 0xF1, 0xF1, 0x00, 0x00};
  shot.screen.setCursor(3439);
  shot.oia.connection = tn3270::ConnectionState::Tn3270eLuLu;
  shot.oia.lock = tn3270::Lock::TerminalWait;
  shot.oia.insertMode = true;
  shot.oia.tls = true;
  shot.oia.tlsAbandoned = true;  // each flag crosses on its own
  shot.oia.luName = "LU000001";
  shot.oia.deviceType = "IBM-3279-4-E";
  shot.screenUpdates = 7;
  shot.oiaUpdates = 9;
  shot.alternateRows = 43;
  shot.codePage = tn3270::findCodePage("1141");
  shot.alarms = 2;
  ASSERT_NE(shot.codePage, nullptr);
  // A window name of the longest kind, in the session's local set.
  const RegionHolders holders{4123,   4200, true, 2,         std::string(kMaxWindowName, '\xE9'),
                              "Paie", 3,    5,    0xFFFFFFF0};
  p.writer.publish(shot, holders);

  RegionState state;
  ASSERT_TRUE(p.reader.read(&state));
  EXPECT_EQ(state.snapshot.screen, shot.screen);
  EXPECT_EQ(state.snapshot.oia, shot.oia);
  EXPECT_EQ(state.snapshot.screenUpdates, 7u);
  EXPECT_EQ(state.snapshot.oiaUpdates, 9u);
  EXPECT_EQ(state.snapshot.alternateRows, 43);
  EXPECT_EQ(state.snapshot.codePage, shot.codePage);
  EXPECT_EQ(state.holders, holders);
  // A rejected key sounds the alarm as the host's do.
  EXPECT_EQ(state.snapshot.alarms, 5u);

  // The status words alone give the same OIA, code page and holders.
  const std::optional<RegionStatus> status = p.reader.status();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->oia, shot.oia);
  EXPECT_EQ(status->codePage, shot.codePage);
  EXPECT_EQ(status->holders, holders);
}

// Each read copies one publish whole: the header, the status and the text of a copy all change
// together with the screen, across a change of size too.
TEST(Region, EveryKindOfReadFollowsTheLatestPublish) {
  Pair p;
  for (const auto& [rows, cols, lu] :
       {std::tuple{24, 80, "LU1"}, std::tuple{27, 132, "LU2"}, std::tuple{24, 80, "LU3"}}) {
    tn3270::Snapshot shot;
    shot.screen = tn3270::Screen(std::uint16_t(rows), std::uint16_t(cols));
    const std::uint16_t last = std::uint16_t(shot.screen.size() - 1);
    shot.screen.cell(last).setChar(0xC1 + lu[2] - '1');  // A, B, C at the last position
    shot.screen.setCursor(last);
    shot.oia.luName = lu;
    shot.oia.connection = tn3270::ConnectionState::Tn3270eLuLu;
    p.writer.publish(shot, {0, 0, false, std::uint32_t(lu[2] - '0'), {}, {}, 0, 0});

    RegionState state;
    ASSERT_TRUE(p.reader.read(&state));
    EXPECT_EQ(state.snapshot.screen, shot.screen) << lu;
    char text = '#';
    tn3270::ImageHeader h;
    ASSERT_TRUE(p.reader.copyText(last, std::span(&text, 1), &h));
    EXPECT_EQ(text, 'A' + lu[2] - '1') << lu;
    EXPECT_EQ(h.rows, rows);
    EXPECT_EQ(h.cursor, last);
    const RegionStatus status = p.reader.status().value();
    EXPECT_EQ(status.oia.luName, lu);
    EXPECT_EQ(status.holders.terminals, std::uint32_t(lu[2] - '0'));
  }
}

TEST(Region, TextCopiesFromAnyPositionAndLengthMatchTheScreensText) {
  Pair p;
  tn3270::Snapshot shot;
  for (std::uint16_t i = 0; i < shot.screen.size(); ++i) {
    shot.screen.cell(i).setChar(static_cast<std::uint8_t>(0xC1 + i % 9));  // A to I
  }
  shot.screen.cell(5).setAttribute(0x60);
  shot.screen.setCursor(77);
  shot.oia.connection = tn3270::ConnectionState::Tn3270;
  shot.oia.lock = tn3270::Lock::SystemWait;
  shot.screenUpdates = 5;
  p.writer.publish(shot, {});
  tn3270::ScreenImage image;
  tn3270::renderText(shot.screen, tn3270::textTable(*shot.codePage), image);
  const std::string text(image.text, 1920);

  for (int at : {0, 1, 7, 8, 9, 15, 1900, 1912, 1919}) {
    const auto from = static_cast<std::uint16_t>(at);
    for (std::size_t size : {0, 1, 7, 8, 9, 16, 17, 40, 4096}) {
      std::string out(size, '#');
      tn3270::ImageHeader h;
      ASSERT_TRUE(p.reader.copyText(from, out, &h));
      const std::size_t copied = std::min<std::size_t>(size, 1920 - from);
      EXPECT_EQ(out.substr(0, copied), text.substr(from, copied)) << from << " " << size;
      EXPECT_EQ(out.substr(copied), std::string(size - copied, '#')) << "past the end untouched";
      EXPECT_EQ(h.rows, 24);
      EXPECT_EQ(h.cols, 80);
      EXPECT_EQ(h.cursor, 77);
      EXPECT_EQ(h.lock, tn3270::Lock::SystemWait);
      EXPECT_EQ(h.connection, tn3270::ConnectionState::Tn3270);
      EXPECT_EQ(h.screenUpdates, 5u);
    }
  }
  EXPECT_EQ(text[5], ' ') << "an attribute shows as a blank";
}

TEST(Region, ALongDisconnectReasonIsCutNotOverrun) {
  Pair p;
  tn3270::Snapshot shot;
  shot.oia.disconnectReason = std::string(1000, 'r');
  p.writer.publish(shot, {});
  RegionState state;
  ASSERT_TRUE(p.reader.read(&state));
  EXPECT_EQ(state.snapshot.oia.disconnectReason, std::string(kRegionTextWords * 8 - 1, 'r'));
}

TEST(Region, ReadersNeverSeeAHalfWrittenScreen) {
  Pair p;
  p.writer.publish(numbered(0), {});
  constexpr std::uint64_t kPublishes = 20000;
  std::atomic<bool> done{false};
  std::vector<std::thread> readers;
  std::atomic<int> bad{0};
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&] {
      RegionState state;
      std::uint64_t last = 0;
      while (!done.load()) {
        if (!p.reader.read(&state) || !consistent(state.snapshot) ||
            state.snapshot.screenUpdates < last)
          ++bad;
        last = state.snapshot.screenUpdates;
      }
    });
  }
  for (std::uint64_t k = 1; k <= kPublishes; ++k) p.writer.publish(numbered(k), {});
  done = true;
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(bad.load(), 0);
  RegionState state;
  ASSERT_TRUE(p.reader.read(&state));
  EXPECT_EQ(state.snapshot.screenUpdates, kPublishes);
}

TEST(Region, AWaiterWakesOnThePublish) {
  Pair p;
  const std::uint32_t seen = p.reader.changes();
  std::thread waiter([&] {
    // No time limit: a publish that does not wake the futex hangs the test.
    while (p.reader.changes() == seen) p.reader.waitForChange(seen, -1);
  });
  p.writer.publish(numbered(1), {});
  waiter.join();
  EXPECT_NE(p.reader.changes(), seen);
}

// A writer that stopped in the middle of a publish leaves the sequence word odd. The test holds
// the region's writable mapping, as the agent's own would be, and leaves the word odd itself.
TEST(Region, AReadWaitsOutAWriteUnderWayAndGivesUpOnceTheWriterHasGone) {
  platform::SharedMemory memory;
  std::string error;
  ASSERT_TRUE(platform::createSealedMemory(sizeof(RegionLayout), &memory, &error)) << error;
  auto* layout = static_cast<RegionLayout*>(memory.address);
  layout->magic = kRegionMagic;
  layout->version = kRegionVersion;
  layout->sequence = 1;
  WriterLink link;
  RegionReader reader;
  ASSERT_TRUE(reader.attach(platform::readOnlyDescriptor(memory), link.readerEnd(), &error))
      << error;
  auto reading = [&reader] {
    return std::async(std::launch::async, [&reader] {
      RegionState state;
      state.snapshot.screenUpdates = 99;
      const bool read = reader.read(&state);
      return read || state.snapshot.screenUpdates != 99;  // a failed read leaves the state alone
    });
  };
  auto finishWrite = [layout](std::uint32_t sequence) {
    layout->sequence = sequence;
    layout->changes.fetch_add(1);
    platform::futexWakeAll(&layout->changes);
  };

  // While the writer lives, a read waits for the write to end, however long it takes.
  std::future<bool> waiting = reading();
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  finishWrite(2);
  EXPECT_TRUE(waiting.get());

  // A write that never ends: once the writer's link has closed, every read gives up, those that
  // wait and those that come later.
  layout->sequence = 3;
  std::future<bool> read = reading();
  std::future<bool> header = std::async(std::launch::async, [&] {
    tn3270::ImageHeader h;
    return reader.header(&h);
  });
  std::future<bool> text = std::async(std::launch::async, [&] {
    char out[80];
    tn3270::ImageHeader h;
    return reader.copyText(0, out, &h);
  });
  std::future<bool> status =
      std::async(std::launch::async, [&] { return reader.status().has_value(); });
  link.closeWriterEnd();
  EXPECT_FALSE(read.get());
  EXPECT_FALSE(header.get());
  EXPECT_FALSE(text.get());
  EXPECT_FALSE(status.get());
  EXPECT_FALSE(reading().get());
  platform::releaseSharedMemory(&memory);
}

TEST(Region, NoOtherMappingOrDescriptorCanWriteIt) {
  RegionWriter writer;
  std::string error;
  ASSERT_TRUE(writer.create(&error)) << error;
  const int fd = writer.shareDescriptor();
  ASSERT_GE(fd, 0);
  const std::size_t size = sizeof(RegionLayout);
  EXPECT_EQ(::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0), MAP_FAILED);
  const char byte = 'x';
  EXPECT_LT(::pwrite(fd, &byte, 1, 0), 0);
  EXPECT_LT(::ftruncate(fd, 0), 0);
  // Opening the same memory file again for writing gives a descriptor that still cannot write.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int again = ::open(self.c_str(), O_RDWR);
  if (again >= 0) {
    EXPECT_EQ(::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, again, 0), MAP_FAILED);
    EXPECT_LT(::pwrite(again, &byte, 1, 0), 0);
    ::close(again);
  }
  // A reader's mapping cannot be made writable either.
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  EXPECT_NE(::mprotect(mapped, size, PROT_READ | PROT_WRITE), 0);
  ::munmap(mapped, size);
  ::close(fd);
}

TEST(Region, AReaderRefusesAnUnsealedFile) {
  const int fd = ::memfd_create("plain", MFD_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, sizeof(RegionLayout)), 0);
  RegionReader reader;
  std::string error;
  EXPECT_FALSE(reader.attach(fd, -1, &error));
  EXPECT_EQ(error, "the shared screen is not a sealed memory file");
}

}  // namespace
}  // namespace sessions::agent
