#include "ehllapi/async_requests.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "ehllapi/transfer_cancel.h"
#include "platform/poll_wait.h"

namespace ehllapi {
namespace {

// A notification polls its query this often until the query reports something.
constexpr std::chrono::milliseconds kNotifyPoll{100};

struct Request {
  std::uint16_t id = 0;
  std::uint16_t function = 0;
  char session = ' ';  // the PSID the data string names, blank for the connected one
  // The caller's words, written once the request completes unless it was cancelled.
  char* data = nullptr;
  int* length = nullptr;
  int* position = nullptr;
  // The request's own copy.
  std::vector<char> area = std::vector<char>(HLLAPI_CLASSIC_CAPACITY);
  std::uint16_t lengthWord = 0;
  std::uint16_t positionWord = 0;
  bool completed = false;
  bool cancelled = false;
  // A transfer's, known to its cancels from the request on.
  std::unique_ptr<RunningTransfer> transfer;
  platform::Waker done;
};

std::mutex requestsMutex;
std::condition_variable completions;
std::map<std::uint16_t, std::shared_ptr<Request>> requests;
std::uint16_t lastId = 0;

std::uint16_t toWord(int value) {
  return std::uint16_t(value < 0 ? 0 : value > UINT16_MAX ? UINT16_MAX : value);
}

bool isNotification(std::uint16_t function) {
  return function == HLLAPI_QUERY_HOST_UPDATE || function == HLLAPI_QUERY_COMM_EVENT;
}

// The request's calls, then its result into the caller's words.
void work(const std::shared_ptr<Request>& r, const RunCall& run) {
  for (;;) {
    {
      // One cancelled before its call began has nothing to run.
      std::lock_guard<std::mutex> lock(requestsMutex);
      if (r->cancelled) return;
    }
    std::vector<char> area = r->area;
    std::uint16_t length = r->lengthWord, position = r->positionWord;
    {
      RequestedHere here(r->transfer.get());
      run(r->function, area.data(), area.size(), &length, &position);
    }
    {
      std::lock_guard<std::mutex> lock(requestsMutex);
      if (r->cancelled) return;
      // A notification that has nothing to tell yet asks again.
      if (!isNotification(r->function) || position != kRcOk) {
        std::memcpy(r->data, area.data(), area.size());
        if (length != r->lengthWord) *r->length = length;
        *r->position = position;
        r->lengthWord = length;
        r->positionWord = position;
        r->completed = true;
        r->done.ring();
        completions.notify_all();
        return;
      }
    }
    std::this_thread::sleep_for(kNotifyPoll);
  }
}

std::uint16_t nextId() {
  do {
    ++lastId;
  } while (lastId == 0 || requests.contains(lastId));
  return lastId;
}

void putWord(char* at, std::uint16_t value) {
  at[0] = char(value & 0xFF);
  at[1] = char(value >> 8);
}

}  // namespace

bool runsAsynchronously(std::uint16_t function) {
  switch (function) {
    case HLLAPI_WAIT:
    case HLLAPI_PAUSE:
    case HLLAPI_SEND_FILE:
    case HLLAPI_RECEIVE_FILE:
    case HLLAPI_QUERY_HOST_UPDATE:
    case HLLAPI_QUERY_COMM_EVENT:
      return true;
    default:
      return false;
  }
}

int startRequest(std::uint16_t function, char* data, int* length, int* position,
                 const RunCall& run) {
  auto r = std::make_shared<Request>();
  if (!r->done.ok()) return -1;
  r->function = function;
  r->data = data;
  r->length = length;
  r->position = position;
  std::memcpy(r->area.data(), data, r->area.size());
  if (function == HLLAPI_SEND_FILE || function == HLLAPI_RECEIVE_FILE)
    r->transfer = std::make_unique<RunningTransfer>();
  r->lengthWord = toWord(*length);
  r->positionWord = toWord(*position);
  const char first = data[0];
  if (isNotification(function) &&
      ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')))
    r->session = char(first & ~0x20);
  std::lock_guard<std::mutex> lock(requestsMutex);
  if (requests.size() >= UINT16_MAX - 1) return -1;
  r->id = nextId();
  // The id goes to the caller's position word before the request can complete, which it
  // does under the lock.
  *position = r->id;
  try {
    std::thread(work, r, run).detach();
  } catch (const std::system_error&) {
    return -1;
  }
  requests[r->id] = r;
  return r->done.fd();
}

ReturnCode cancelRequest(std::uint16_t id) {
  std::shared_ptr<Request> r;
  {
    std::lock_guard<std::mutex> lock(requestsMutex);
    auto found = requests.find(id);
    if (found == requests.end()) return HLLAPI_RC_NO_MATCHING_REQUEST;
    if (found->second->completed) return HLLAPI_RC_REQUEST_PENDING;
    r = found->second;
    r->cancelled = true;
    requests.erase(found);
  }
  if (r->transfer) r->transfer->cancel();
  return kRcOk;
}

ReturnCode getRequestCompletion(Application&, Call& call) {
  constexpr std::size_t kSize = 14;
  if (call.length < kSize || call.capacity < kSize) return kRcBadParameter;
  const char byte = call.byte(0);
  const char psid = byte >= 'a' && byte <= 'z' ? char(byte - 'a' + 'A') : byte == '\0' ? ' ' : byte;
  const char mode = call.byte(1);
  if (mode != 'N' && mode != 'W') return kRcBadParameter;
  const std::uint16_t id =
      std::uint16_t(std::uint8_t(call.byte(2)) | std::uint8_t(call.byte(3)) << 8);
  std::unique_lock<std::mutex> lock(requestsMutex);
  for (;;) {
    bool pending = false;
    std::shared_ptr<Request> done;
    for (const auto& [key, r] : requests) {
      if (id != 0 && key != id) continue;
      if (psid != ' ' && r->session != ' ' && r->session != psid) continue;
      if (r->completed) {
        done = r;
        break;
      }
      pending = true;
    }
    if (done) {
      putWord(call.data + 2, done->id);
      putWord(call.data + 4, done->function);
      std::memset(call.data + 6, 0, 4);
      putWord(call.data + 10, done->lengthWord);
      putWord(call.data + 12, done->positionWord);
      requests.erase(done->id);
      return kRcOk;
    }
    if (!pending) return HLLAPI_RC_NO_MATCHING_REQUEST;
    if (mode == 'N') return HLLAPI_RC_REQUEST_PENDING;
    completions.wait(lock);
  }
}

}  // namespace ehllapi
