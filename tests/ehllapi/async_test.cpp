// hllapiAsync and GET_REQUEST_COMPLETION (125): a request starts, its descriptor becomes
// readable when it completes, and 125 gives its function, length and return code (a request
// id of 0: any completed one); hllapiCancelRequest ends a pending one, a transfer's with the
// host told.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "tests/ehllapi/session_test.h"

namespace ehllapi {
namespace {

using testing_support::SessionFixture;
using testing_support::Transport;

struct Started {
  long fd;
  int rc;  // the request id while it runs
};

// A request's words, which must stay until it completes.
struct Words {
  char data[HLLAPI_CLASSIC_CAPACITY] = {};
  int length = 0;
  int rc = 0;
};

struct Completion {
  std::uint16_t rc;  // GET_REQUEST_COMPLETION's
  std::uint16_t id, function, length, functionRc;
};

class AsyncRequests : public SessionFixture {
 protected:
  void SetUp() override {
    useHost(Transport::InMemory);
    logOn();
  }

  Started start(int function, Words& w, const std::string& data, int length) {
    std::memcpy(w.data, data.data(), data.size());
    w.length = length;
    w.rc = 0;
    int fn = function;
    const long fd = hllapiAsync(&fn, w.data, &w.length, &w.rc);
    return {fd, w.rc};
  }

  static bool readable(long fd) {
    pollfd p{int(fd), POLLIN, 0};
    return ::poll(&p, 1, 60000) == 1;
  }

  Completion completion(char psid, char mode, std::uint16_t id) {
    std::string data = {psid, mode, char(id & 0xFF), char(id >> 8)};
    data.resize(14, '\0');
    testing_support::Result r = c.call(HLLAPI_GET_REQUEST_COMPLETION, data, 14);
    auto word = [&](std::size_t at) {
      return std::uint16_t(std::uint8_t(c.area[at]) | std::uint8_t(c.area[at + 1]) << 8);
    };
    return {r.rc, word(2), word(4), word(10), word(12)};
  }
};

TEST_F(AsyncRequests, AWaitCompletesAndIsFetchedOnce) {
  Words w;
  const Started s = start(HLLAPI_WAIT, w, " ", 1);
  ASSERT_GE(s.fd, 0);
  ASSERT_GT(s.rc, 0);
  ASSERT_TRUE(readable(s.fd));
  EXPECT_EQ(w.rc, HLLAPI_RC_OK);
  const Completion done = completion('A', 'N', std::uint16_t(s.rc));
  EXPECT_EQ(done.rc, HLLAPI_RC_OK);
  EXPECT_EQ(done.id, s.rc);
  EXPECT_EQ(done.function, HLLAPI_WAIT);
  EXPECT_EQ(done.functionRc, HLLAPI_RC_OK);
  EXPECT_EQ(completion('A', 'N', std::uint16_t(s.rc)).rc, HLLAPI_RC_NO_MATCHING_REQUEST);
  EXPECT_EQ(completion(' ', 'N', 0).rc, HLLAPI_RC_NO_MATCHING_REQUEST);
}

TEST_F(AsyncRequests, ANotificationCompletesAtTheHostsUpdateAndZeroTakesAny) {
  ASSERT_EQ(c.call(HLLAPI_START_HOST_NOTIFY, "AP").rc, HLLAPI_RC_OK);
  c.call(HLLAPI_QUERY_HOST_UPDATE, "A");  // nothing left to report
  Words w;
  const Started s = start(HLLAPI_QUERY_HOST_UPDATE, w, "A", 1);
  ASSERT_GE(s.fd, 0);
  EXPECT_EQ(completion('A', 'N', std::uint16_t(s.rc)).rc, HLLAPI_RC_REQUEST_PENDING);
  EXPECT_EQ(completion('B', 'N', 0).rc, HLLAPI_RC_NO_MATCHING_REQUEST) << "another session's";
  command("LISTCAT");
  const Completion done = completion(' ', 'W', 0);
  EXPECT_EQ(done.rc, HLLAPI_RC_OK);
  EXPECT_EQ(done.function, HLLAPI_QUERY_HOST_UPDATE);
  EXPECT_EQ(done.functionRc, HLLAPI_RC_PS_UPDATED);
  EXPECT_EQ(w.rc, HLLAPI_RC_PS_UPDATED);
}

TEST_F(AsyncRequests, ACancelledRequestIsGoneAndItsWordsStay) {
  ASSERT_EQ(c.call(HLLAPI_START_COMM_NOTIFY, "AC").rc, HLLAPI_RC_OK);
  Words w;
  const Started s = start(HLLAPI_QUERY_COMM_EVENT, w, "A", 1);
  ASSERT_GE(s.fd, 0);
  EXPECT_EQ(hllapiCancelRequest(s.rc), HLLAPI_RC_OK);
  EXPECT_EQ(hllapiCancelRequest(s.rc), HLLAPI_RC_NO_MATCHING_REQUEST);
  EXPECT_EQ(completion('A', 'N', std::uint16_t(s.rc)).rc, HLLAPI_RC_NO_MATCHING_REQUEST);
  EXPECT_EQ(w.rc, s.rc) << "the position word keeps the request id";
}

TEST_F(AsyncRequests, ACancelledTransferTellsTheHost) {
  const std::filesystem::path dir = std::filesystem::path(scratchFile("unused", "")).parent_path();
  const std::string fifo = (dir / "held").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int writer = ::open(fifo.c_str(), O_RDWR);  // a writer that never writes
  ASSERT_GE(writer, 0);
  Words w;
  const std::string command = fifo + " a:held pipe";
  const Started s = start(HLLAPI_SEND_FILE, w, command, int(command.size()));
  ASSERT_GE(s.fd, 0);
  EXPECT_EQ(completion(' ', 'N', 0).rc, HLLAPI_RC_REQUEST_PENDING);
  // Begun or not, the transfer ends: the host is told, or the call never starts it.
  EXPECT_EQ(hllapiCancelRequest(s.rc), HLLAPI_RC_OK);
  // The session is the program's again once the transfer has ended.
  EXPECT_EQ(c.call(HLLAPI_WAIT, " ").rc, HLLAPI_RC_OK);
  EXPECT_EQ(w.rc, s.rc);
  ::close(writer);
}

// CANCEL_FILE_TRANSFER that comes while a request's download has not begun yet (into a pipe,
// it waits for a reader) is kept: the transfer ends as cancelled as soon as it would begin,
// writes nothing and leaves no file, and the request completes with 27.
struct EarlyCancelCase {
  const char* name;
  const char* psid;
  bool pipe;  // into a pipe whose reader comes after the cancel, or into a file
};

class EarlyCancel : public AsyncRequests, public testing::WithParamInterface<EarlyCancelCase> {};

TEST_P(EarlyCancel, EndsTheTransferAsCancelled) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(scratchFile("early", "hello from the host\n")).parent_path();
  ASSERT_EQ(c.call(HLLAPI_SEND_FILE, (dir / "early").string() + " a:early ascii crlf").rc,
            HLLAPI_RC_TRANSFER_COMPLETE);
  const std::string target = (dir / "out").string();
  if (GetParam().pipe) ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
  Words w;
  const std::string command = target + " a:early ascii crlf" + (GetParam().pipe ? " pipe" : "");
  const Started s = start(HLLAPI_RECEIVE_FILE, w, command, int(command.size()));
  ASSERT_GE(s.fd, 0);
  EXPECT_EQ(c.call(HLLAPI_CANCEL_FILE_TRANSFER, GetParam().psid).rc, HLLAPI_RC_OK);
  if (GetParam().pipe) {
    // Whatever the call writes comes here until it closes the pipe.
    const int reader = ::open(target.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the call never closed its pipe";
      pollfd p{reader, POLLIN, 0};
      if (::poll(&p, 1, 1000) != 1) continue;
      char buffer[256];
      const ssize_t n = ::read(reader, buffer, sizeof buffer);
      if (n == 0) break;
      if (n > 0) received.append(buffer, std::size_t(n));
    }
    ::close(reader);
    EXPECT_EQ(received, "") << "the cancelled transfer ran";
  }
  const Completion done = completion(' ', 'W', std::uint16_t(s.rc));
  EXPECT_EQ(done.rc, HLLAPI_RC_OK);
  EXPECT_EQ(done.functionRc, HLLAPI_RC_TRANSFER_CANCELLED);
  EXPECT_EQ(w.rc, HLLAPI_RC_TRANSFER_CANCELLED);
  if (!GetParam().pipe) {
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      EXPECT_TRUE(name == "early" || name == "sessions.conf") << name << " is left";
    }
  }
  EXPECT_EQ(c.call(HLLAPI_WAIT, " ").rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_CANCEL_FILE_TRANSFER, "A").rc, HLLAPI_RC_NO_PRIOR_START);
}

INSTANTIATE_TEST_SUITE_P(Cancels, EarlyCancel,
                         testing::Values(EarlyCancelCase{"IntoAPipeForA", "A", true},
                                         EarlyCancelCase{"IntoAPipeForAny", " ", true},
                                         EarlyCancelCase{"IntoAFileForA", "A", false}),
                         [](const testing::TestParamInfo<EarlyCancelCase>& param) {
                           return std::string(param.param.name);
                         });

TEST_F(AsyncRequests, FunctionsWithoutAnAsynchronousFormAreRefused) {
  Words w;
  for (int function : {int(HLLAPI_COPY_PS), int(HLLAPI_SENDKEY), 0, 70000}) {
    const Started s = start(function, w, " ", 1);
    EXPECT_EQ(s.fd, -1) << function;
    EXPECT_EQ(s.rc, HLLAPI_RC_BAD_PARAMETER) << function;
  }
  EXPECT_EQ(hllapiAsync(nullptr, w.data, &w.length, &w.rc), -1);
  EXPECT_EQ(completion('A', 'X', 0).rc, HLLAPI_RC_BAD_PARAMETER);
}

// The enhanced layout of GET_REQUEST_COMPLETION: 24 bytes, the id at byte 8, the length and
// the return code as 32-bit words at bytes 16 and 20.
TEST_F(AsyncRequests, TheEnhancedLayoutHasWiderWords) {
  Words w;
  const Started s = start(HLLAPI_WAIT, w, " ", 1);
  ASSERT_GE(s.fd, 0);
  ASSERT_TRUE(readable(s.fd));
  char data[HLLAPI_CLASSIC_CAPACITY];
  std::memset(data, 0x55, sizeof data);
  data[0] = 'A';
  data[4] = 'N';
  data[8] = char(s.rc & 0xFF);
  data[9] = char(s.rc >> 8);
  int function = HLLAPI_GET_REQUEST_COMPLETION, length = 24, rc = -1;
  EXPECT_EQ(hllapi(&function, data, &length, &rc), HLLAPI_RC_OK);
  EXPECT_EQ(std::uint8_t(data[10]), HLLAPI_WAIT);
  std::uint32_t returned = 0, returnCode = 0xFFFFFFFF;
  std::memcpy(&returned, data + 16, 4);
  std::memcpy(&returnCode, data + 20, 4);
  EXPECT_EQ(returned, 1u);
  EXPECT_EQ(returnCode, 0u);
}

}  // namespace
}  // namespace ehllapi
