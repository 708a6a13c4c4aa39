#include "platform/large_block.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace lx {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Writes a pattern over the whole block and reads it back: every byte of the
// n asked for is there, the last page of a trimmed mapping included.
void ExpectWholeBlock(const LargeBlock& block, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) block[i] = static_cast<uint8_t>(i * 7 + 1);
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < n; ++i) wrong += block[i] != static_cast<uint8_t>(i * 7 + 1);
  EXPECT_EQ(wrong, 0u);
}

TEST(LargeBlockTest, HoldsEveryByteOnEitherSideOfTheHugePageSize) {
  LargeBlock block;
  // Heap blocks, a mapping of exactly one huge page, and mappings ending
  // inside a small page and on a small page's edge.
  for (std::size_t n : {std::size_t{1}, std::size_t{4096}, 2 * kMiB - 1, 2 * kMiB, 2 * kMiB + 1,
                        5 * kMiB + 4096, 7 * kMiB + 3}) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(block.Allocate(n));
    ASSERT_NE(block.get(), nullptr);
    ExpectWholeBlock(block, n);
#ifndef _WIN32
    // A block that can hold a huge page starts on one, so the kernel can back
    // it with them from its first byte.
    if (n >= 2 * kMiB) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % (2 * kMiB), 0u);
    }
#endif
  }
}

TEST(LargeBlockTest, EmptyAndReleasedBlocksHoldNothing) {
  LargeBlock block;
  EXPECT_EQ(block.get(), nullptr);
  ASSERT_TRUE(block.Allocate(3 * kMiB));
  block.Release();
  EXPECT_EQ(block.get(), nullptr);
  block.Release();  // twice is harmless
  ASSERT_TRUE(block.Allocate(0));
  EXPECT_EQ(block.get(), nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
// A read past a mapped block's end is caught as one past a heap block's is.
TEST(LargeBlockDeathTest, AddressSanitizerCatchesAReadPastAMappedBlock) {
  LargeBlock block;
  ASSERT_TRUE(block.Allocate(2 * kMiB + 1));
  const volatile uint8_t* bytes = block.get();
  EXPECT_DEATH(static_cast<void>(bytes[2 * kMiB + 1]), "use-after-poison");
}
#endif

}  // namespace
}  // namespace lx
