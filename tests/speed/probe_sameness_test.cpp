// The entry point's protection probe against the opening it stands for:
// OpenReturnFile with the empty password. Both must give the same result for
// every file: unprotected, protected with the empty password or another, in
// both byte orders, of every short length, cut short anywhere, damaged
// anywhere in the header or the first block, and for paths that name no file.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "returnfile/protection_probe.h"
#include "returnfile/return_file.h"
#include "returnfile/return_header.h"
#include "returnfile/temp_files.h"
#include "writer/container_writer.h"

namespace lx {
namespace {

using Bytes = std::vector<uint8_t>;

int Opening(const std::string& path) {
  ReturnFile file;
  bool swapped = false;
  const int result = OpenReturnFile(file, path.c_str(), {}, nullptr, &swapped);
  ReleaseReturnFile(file);
  return result;
}

// A body that a protected file may carry: it begins as every body does.
Bytes Body(std::mt19937& random, size_t size) {
  Bytes body(size);
  for (uint8_t& byte : body) byte = static_cast<uint8_t>(random());
  if (size >= 1) body[0] = kBodyHeadMark[0];
  if (size >= 2) body[1] = kBodyHeadMark[1];
  return body;
}

struct Variant {
  bool swapped;
  std::optional<std::string> password;
};
const Variant kVariants[] = {{false, std::nullopt}, {true, std::nullopt}, {false, ""}, {true, ""},
                             {false, "pw"},         {true, "secret"}};

class ProbeSamenessTest : public ::testing::Test {
 protected:
  void ExpectSame(const Bytes& file, const std::string& what) {
    const std::string path = folder_.Write("return-" + std::to_string(files_++), file);
    ASSERT_EQ(ProbeWithEmptyPassword(path.c_str()), Opening(path)) << what;
  }

  test::TempFolder folder_;
  int files_ = 0;
};

TEST_F(ProbeSamenessTest, EveryVariantAndShortBody) {
  std::mt19937 random(384);
  for (const Variant& variant : kVariants) {
    for (const size_t size : {1, 2, 3, 7, 8, 9, 15, 16, 17, 64, 4096, 100000}) {
      Bytes file;
      if (variant.password && size < sizeof kBodyHeadMark) {
        // Too short to begin as a body: our writer does not protect it, so
        // the protection flag is set by hand.
        file = WriteReturnContainer(Body(random, size), ContainerOptions{variant.swapped, {}, 7});
        file[kProtectionOffset] = kProtectedMark;
      } else {
        file = WriteReturnContainer(Body(random, size),
                                    ContainerOptions{variant.swapped, variant.password, 7});
      }
      ASSERT_FALSE(file.empty());
      ExpectSame(file, "body of " + std::to_string(size));
    }
  }
}

TEST_F(ProbeSamenessTest, FilesCutShortAnywhere) {
  std::mt19937 random(385);
  for (const Variant& variant : kVariants) {
    const Bytes file = WriteReturnContainer(Body(random, 40),
                                            ContainerOptions{variant.swapped, variant.password, 9});
    for (size_t length = 0; length <= file.size(); ++length)
      ExpectSame(Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(length)),
                 "cut at " + std::to_string(length));
  }
}

TEST_F(ProbeSamenessTest, DamagedHeadersAndFirstBlocks) {
  // Bytes that decide an opening: the magic, the vector, the protection flag,
  // the key block and the first block of the body; and any other byte.
  std::mt19937 random(386);
  for (const Variant& variant : kVariants) {
    const Bytes original = WriteReturnContainer(
        Body(random, 64), ContainerOptions{variant.swapped, variant.password, 5});
    for (size_t at = 0; at < kReturnHeaderSize + 16; ++at) {
      Bytes damaged = original;
      damaged[at] ^= static_cast<uint8_t>(1 + random() % 255);
      ExpectSame(damaged, "byte " + std::to_string(at) + " changed");
    }
    Bytes marked = original;
    marked[kProtectionOffset] = variant.password ? 0x00 : kProtectedMark;  // the flag turned
    ExpectSame(marked, "protection flag turned");
  }
}

TEST_F(ProbeSamenessTest, PathsThatNameNoFile) {
  EXPECT_EQ(ProbeWithEmptyPassword(nullptr), 0);
  const std::string missing = folder_.PathOf("missing");
  EXPECT_EQ(ProbeWithEmptyPassword(missing.c_str()), Opening(missing));
  const std::string folder = folder_.PathOf("");
  EXPECT_EQ(ProbeWithEmptyPassword(folder.c_str()), Opening(folder));
}

}  // namespace
}  // namespace lx
