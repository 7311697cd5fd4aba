// A scripted stand-in for the EHLLAPI entry point: it records every call and answers with
// the return codes, length words and data areas a test chose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fakes {

struct HllapiCall {
  std::uint16_t function;
  std::string data;  // the whole buffer as passed, capacity bytes
  std::uint16_t length;
  std::uint16_t position;
  std::size_t capacity;
  std::size_t sleepsBefore = 0;  // how many DosSleep calls came before this call
  bool explained = false;        // made through hllapiExplained

  // The first length bytes: what the call was asked to take.
  std::string sent() const { return data.substr(0, length < data.size() ? length : data.size()); }
};

struct HllapiAnswer {
  HllapiAnswer(std::uint16_t code = 0, std::optional<std::uint16_t> newLength = std::nullopt,
               std::optional<std::string> newData = std::nullopt)
      : returnCode(code), length(newLength), data(std::move(newData)) {}

  std::uint16_t returnCode;
  std::optional<std::uint16_t> length;  // a new length word
  std::optional<std::string> data;      // bytes written at the start of the buffer
};

// Answers in order, then the default answer (return code 0, nothing changed).
void scriptHllapi(std::vector<HllapiAnswer> answers);
void setDefaultHllapiAnswer(HllapiAnswer answer);
const std::vector<HllapiCall>& hllapiCalls();
void resetHllapi();

}  // namespace fakes
