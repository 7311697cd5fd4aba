/*
 * Lays out the block and finds the name in it again; both functions must use the same offset, 7.
 */
#include "pipeclient/argument_block.h"

#include <cstring>

namespace pipeclient {

bool buildArgumentBlock(std::string_view pipeName, char* block, std::size_t blockSize) {
  std::memset(block, 0, blockSize);
  // A 256-byte block takes names of up to 247 characters.
  if (pipeName.size() > maxPipeNameLength(blockSize)) return false;
  std::memcpy(block, kProgramArgument.data(), kProgramArgument.size());
  std::memcpy(block + kProgramArgument.size() + 1, pipeName.data(), pipeName.size());
  return true;
}

const char* pipeNameOf(const char* block) {
  return block + kProgramArgument.size() + 1;
}

}  // namespace pipeclient
