// The committed cipher tables are exactly what tools/pigen computes from pi.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs the generator through a pipe, collects its output and compares it with the committed table
// source, naming the first byte that differs.
TEST(PigenTest, GeneratorReproducesTheCommittedTablesByteForByte) {
  std::FILE* pipe = popen(LX_PIGEN_PATH, "r");
  ASSERT_NE(pipe, nullptr);
  std::string generated;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
    generated.append(chunk, got);
  // An exit status other than 0 fails the test even if the output looks complete.
  ASSERT_EQ(pclose(pipe), 0);

  // Binary mode keeps line ends as stored, so the comparison really is byte for byte.
  std::ifstream committed(LX_CIPHER_TABLES_PATH, std::ios::binary);
  ASSERT_TRUE(committed) << LX_CIPHER_TABLES_PATH;
  std::ostringstream text;
  text << committed.rdbuf();
  const std::string expected = text.str();
  std::size_t first = 0;
  while (first < generated.size() && first < expected.size() && generated[first] == expected[first])
    ++first;
  EXPECT_TRUE(generated == expected)
      << "first difference at byte " << first << " (generated " << generated.size()
      << " bytes, committed " << expected.size()
      << "); regenerate: pigen > src/returnfile/cipher_tables.cpp";
}

}  // namespace
