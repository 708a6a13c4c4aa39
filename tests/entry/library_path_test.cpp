// The entry point's copy of the host library's path.
#include "entry/library_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace lx {
namespace {

TEST(LibraryPathTest, RemovesOneTrailingStar) {
  const struct {
    const char* path;
    const char* copied;
  } cases[] = {
      {"host.so", "host.so"}, {"host.so*", "host.so"}, {"host**", "host*"},
      {"*host", "*host"},     {"*", ""},               {"", ""},
      {nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path == nullptr ? "(null)" : c.path);
    LibraryPathBuffer buffer;
    buffer.fill('?');
    EXPECT_TRUE(CopyLibraryPath(c.path, buffer));
    EXPECT_STREQ(buffer.data(), c.copied);
  }
}

TEST(LibraryPathTest, LongestPathFitsAndOneMoreIsRefused) {
  LibraryPathBuffer buffer;
  const std::string longest(kMaxLibraryPathLength, 'a');
  ASSERT_TRUE(CopyLibraryPath(longest.c_str(), buffer));
  EXPECT_EQ(std::string(buffer.data()), longest);

  // One character more, in a block with no terminator at all: refused without
  // reading past the block (the sanitizer build would see an overrun).
  const std::size_t tooLong = kMaxLibraryPathLength + 1;
  const auto block = std::make_unique<char[]>(tooLong);
  std::fill_n(block.get(), tooLong, 'a');
  EXPECT_FALSE(CopyLibraryPath(block.get(), buffer));
  EXPECT_STREQ(buffer.data(), "");
}

// The tool's UTF-16 names keep the same rule in their own characters: a
// Greek path of the longest length fits, though its UTF-8 form is twice as
// long, and one more character is refused.
TEST(LibraryPathTest, WideNamesCountTheirOwnCharacters) {
  PathBuffer<wchar_t> buffer;
  const std::wstring longest(kMaxLibraryPathLength, L'\u03A9');
  const std::wstring starred = std::wstring(kMaxLibraryPathLength - 1, L'\u03A9') + L"*";
  ASSERT_TRUE(CopyLibraryPath(starred.c_str(), buffer));
  EXPECT_EQ(std::wstring(buffer.data()), starred.substr(0, starred.size() - 1));
  ASSERT_TRUE(CopyLibraryPath(longest.c_str(), buffer));
  EXPECT_EQ(std::wstring(buffer.data()), longest);
  EXPECT_FALSE(CopyLibraryPath((longest + L"\u03A9").c_str(), buffer));
  EXPECT_EQ(buffer[0], L'\0');
}

}  // namespace
}  // namespace lx
