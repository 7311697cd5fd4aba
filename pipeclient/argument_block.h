// The argument block that starts the interpreter on a pipe: "TALVOR", a zero byte, the pipe
// name and two zero bytes, in a fixed area cleared to zeros.
//
//   char block[256];
//   if (!pipeclient::buildArgumentBlock(name, block, sizeof block)) ... name too long ...
#pragma once

#include <cstddef>
#include <string_view>

namespace pipeclient {

inline constexpr std::string_view kProgramArgument = "TALVOR";

// The longest pipe name an area of that size holds with the program's name and the zero bytes.
constexpr std::size_t maxPipeNameLength(std::size_t blockSize) {
  return blockSize < kProgramArgument.size() + 3 ? 0 : blockSize - kProgramArgument.size() - 3;
}

// Fills the area; false, leaving it cleared, when the name does not fit.
bool buildArgumentBlock(std::string_view pipeName, char* block, std::size_t blockSize);

// The pipe name inside a built block (also the name under which the pipe is created).
const char* pipeNameOf(const char* block);

}  // namespace pipeclient
