#include "tests/interpreter/fakes/scripted_hllapi.h"

#include <cstring>
#include <deque>

#include "ehllapi/hllapi.h"
#include "tests/interpreter/fakes/fake_clock.h"

namespace fakes {

namespace {

std::deque<HllapiAnswer> g_answers;
HllapiAnswer g_default;
std::vector<HllapiCall> g_calls;

}  // namespace

void scriptHllapi(std::vector<HllapiAnswer> answers) {
  g_answers.assign(answers.begin(), answers.end());
}
void setDefaultHllapiAnswer(HllapiAnswer answer) {
  g_default = std::move(answer);
}
const std::vector<HllapiCall>& hllapiCalls() {
  return g_calls;
}

void resetHllapi() {
  g_answers.clear();
  g_default = HllapiAnswer{};
  g_calls.clear();
}

}  // namespace fakes

namespace fakes {
namespace {

void answer(std::uint16_t* function, char* data, std::size_t capacity, std::uint16_t* length,
            std::uint16_t* position, bool explained) {
  g_calls.push_back({*function, std::string(data, capacity), *length, *position, capacity,
                     sleeps().size(), explained});
  HllapiAnswer answer = g_default;
  if (!g_answers.empty()) {
    answer = g_answers.front();
    g_answers.pop_front();
  }
  *position = answer.returnCode;
  if (answer.length) *length = *answer.length;
  if (answer.data) {
    std::memcpy(data, answer.data->data(),
                answer.data->size() < capacity ? answer.data->size() : capacity);
  }
}

}  // namespace
}  // namespace fakes

extern "C" void hllapiBounded(std::uint16_t* function, char* data, std::size_t capacity,
                              std::uint16_t* length, std::uint16_t* position) {
  fakes::answer(function, data, capacity, length, position, false);
}

extern "C" void hllapiExplained(std::uint16_t* function, char* data, std::size_t capacity,
                                std::uint16_t* length, std::uint16_t* position) {
  fakes::answer(function, data, capacity, length, position, true);
}

extern "C" void HLLAPI(std::uint16_t* function, char* data, std::uint16_t* length,
                       std::uint16_t* position) {
  hllapiBounded(function, data, HLLAPI_CLASSIC_CAPACITY, length, position);
}
