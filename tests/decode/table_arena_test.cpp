// The blocks of the expanded tables: carved apart, kept until the release,
// and the last one given back when its table is dropped.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "decode/table_arena.h"

namespace lx {
namespace {

TEST(TableArenaTest, BlocksOfEverySizeKeepTheirBytesApart) {
  TableArena arena;
  // Small ones share chunks; from 16 KiB on a block has a chunk of its own,
  // also beyond a chunk's 64 KiB.
  const std::vector<uint32_t> sizes = {1, 300, 16 * 1024 - 1, 16 * 1024, 700, 65535, 70 * 1024, 9};
  std::vector<uint8_t*> blocks;
  for (size_t i = 0; i < sizes.size(); ++i) {
    uint8_t* block = arena.Take(sizes[i]);
    ASSERT_NE(block, nullptr) << sizes[i];
    std::memset(block, static_cast<int>(i + 1), sizes[i]);
    blocks.push_back(block);
  }
  for (size_t i = 0; i < sizes.size(); ++i) {
    for (uint32_t k = 0; k < sizes[i]; ++k) {
      ASSERT_EQ(blocks[i][k], i + 1) << "block " << i << " byte " << k;
    }
  }
  EXPECT_EQ(arena.Take(0), nullptr);
}

TEST(TableArenaTest, TheLastBlockGivenBackIsTakenAgain) {
  TableArena arena;
  uint8_t* kept = arena.Take(100);
  uint8_t* dropped = arena.Take(4000);
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(dropped, kept + 100);
  arena.GiveBackLast();
  EXPECT_EQ(arena.Take(50), dropped) << "a failed table leaves its room to the next";

  // A block with a chunk of its own goes whole; carving goes on where it was.
  ASSERT_NE(arena.Take(20000), nullptr);
  arena.GiveBackLast();
  EXPECT_EQ(arena.Take(10), dropped + 50);

  // Thousands of dropped tables of the largest size take no more memory
  // than one: each is given back before the next is taken.
  for (int i = 0; i < 5000; ++i) {
    ASSERT_NE(arena.Take(65535), nullptr);
    arena.GiveBackLast();
  }
  EXPECT_EQ(arena.Take(10), dropped + 60);
}

TEST(TableArenaTest, ReleaseStartsAgain) {
  TableArena arena;
  ASSERT_NE(arena.Take(60000), nullptr);
  arena.Release();
  uint8_t* block = arena.Take(64 * 1024 / 4 - 1);
  ASSERT_NE(block, nullptr);
  std::memset(block, 0xAB, 64 * 1024 / 4 - 1);
}

}  // namespace
}  // namespace lx
