/*
 * Checks that an argument block holds TALVOR with its zero byte, then the pipe name, then two zero
 * bytes, at both block sizes in use.
 */
#include "pipeclient/argument_block.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pipeclient::buildArgumentBlock;

struct BlockCase {
  std::size_t blockSize;
  std::size_t longestName;
  friend void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.blockSize << " bytes"; }
};

class ArgumentBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(ArgumentBlock, HoldsTheLongestNameWithTwoClosingZeroBytes) {
  const auto [size, longest] = GetParam();
  EXPECT_EQ(pipeclient::maxPipeNameLength(size), longest);
  // Filled with x so that zero bytes found later must have been written by the call.
  std::string block(size, 'x');
  // The prefix has 6 characters, so the name is exactly the longest: 7 + 247 + 2 fill 256 bytes.
  const std::string name = "\\pipe\\" + std::string(longest - 6, 'n');
  ASSERT_TRUE(buildArgumentBlock(name, block.data(), size));
  EXPECT_EQ(block.substr(0, 7), std::string("TALVOR\0", 7));
  EXPECT_EQ(std::string(pipeclient::pipeNameOf(block.data())), name);
  EXPECT_EQ(block.substr(7 + longest), std::string(2, '\0'));

  EXPECT_FALSE(buildArgumentBlock(name + "n", block.data(), size));
  EXPECT_EQ(block, std::string(size, '\0')) << "a refused name leaves the block cleared";
}

// TUBEDEMO's block has 256 bytes, OPENQUIL's 255.
INSTANTIATE_TEST_SUITE_P(Clients, ArgumentBlock,
                         ::testing::Values(BlockCase{256, 247}, BlockCase{255, 246}));

}  // namespace
