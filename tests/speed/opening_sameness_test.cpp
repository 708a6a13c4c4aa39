// The entry point's one reading of a return file for its two openings against
// the two plain openings it stands for: OpenReturnFile with the empty
// password, then with the given one. For every given password, both must
// give the same outcome (converted, a refused password, a file error), and
// when converted the same body and byte order, for every file: unprotected,
// protected with the empty password or another, in both byte orders, of
// every short length, cut short anywhere, damaged anywhere in the header or
// the first block, and for paths that name no file.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "returnfile/conversion_opening.h"
#include "returnfile/return_file.h"
#include "returnfile/return_header.h"
#include "returnfile/temp_files.h"
#include "writer/container_writer.h"

namespace lx {
namespace {

using Bytes = std::vector<uint8_t>;

enum class Outcome { kOpened, kBadPassword, kFileError };

// What the entry point's steps 6 and 7 make of a file: the outcome, and the
// body and byte order of a file opened for converting.
struct Opened {
  Outcome outcome = Outcome::kFileError;
  Bytes body;
  bool swapped = false;

  bool operator==(const Opened&) const = default;
};

Opened Outcomes(const ReturnFile& file, bool swapped, bool emptyOpens, int opened,
                bool wrongPassword, std::string_view password) {
  Opened out;
  if (emptyOpens && !password.empty()) {
    out.outcome = Outcome::kBadPassword;
  } else if (opened == 0) {
    out.outcome = wrongPassword ? Outcome::kBadPassword : Outcome::kFileError;
  } else {
    out.outcome = Outcome::kOpened;
    out.body.assign(file.body.get(), file.body.get() + file.size);
    out.swapped = swapped;
  }
  return out;
}

Opened TwoOpenings(const char* path, std::string_view password) {
  ReturnFile first;
  bool swapped = false;
  const int empty = OpenReturnFile(first, path, {}, nullptr, &swapped);
  ReleaseReturnFile(first);
  if (empty != 0 && !password.empty()) return Outcomes(first, false, true, 0, false, password);
  ReturnFile second;
  bool wrong = false;
  const int opened = OpenReturnFile(second, path, password, &wrong, &swapped);
  return Outcomes(second, swapped, false, opened, wrong, password);
}

Opened OneReading(const char* path, std::string_view password) {
  ReturnFile file;
  bool swapped = false;
  const ConversionOpening opening = OpenForConversion(file, path, password, &swapped);
  return Outcomes(file, swapped, opening.emptyPasswordOpens, opening.opened,
                  opening.wrongPassword, password);
}

// The passwords the files are given: none, those they were written with, another.
const char* const kGiven[] = {"", "pw", "secret", "other"};

void ExpectSameOpenings(const char* path, const std::string& what) {
  for (const char* password : kGiven) {
    const Opened plain = TwoOpenings(path, password);
    const Opened merged = OneReading(path, password);
    ASSERT_EQ(merged.outcome, plain.outcome) << what << ", given \"" << password << "\"";
    ASSERT_TRUE(merged == plain) << what << ", given \"" << password << "\"";
  }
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

class OpeningSamenessTest : public ::testing::Test {
 protected:
  void ExpectSame(const Bytes& file, const std::string& what) {
    const std::string path = folder_.Write("return-" + std::to_string(files_++), file);
    ExpectSameOpenings(path.c_str(), what);
  }

  test::TempFolder folder_;
  int files_ = 0;
};

TEST_F(OpeningSamenessTest, EveryVariantAndShortBody) {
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

TEST_F(OpeningSamenessTest, FilesCutShortAnywhere) {
  std::mt19937 random(385);
  for (const Variant& variant : kVariants) {
    const Bytes file = WriteReturnContainer(Body(random, 40),
                                            ContainerOptions{variant.swapped, variant.password, 9});
    for (size_t length = 0; length <= file.size(); ++length)
      ExpectSame(Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(length)),
                 "cut at " + std::to_string(length));
  }
}

TEST_F(OpeningSamenessTest, DamagedHeadersAndFirstBlocks) {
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

TEST_F(OpeningSamenessTest, PathsThatNameNoFile) {
  ExpectSameOpenings(nullptr, "no path");
  ExpectSameOpenings(folder_.PathOf("missing").c_str(), "a missing file");
  ExpectSameOpenings(folder_.PathOf("").c_str(), "a folder");
}

}  // namespace
}  // namespace lx
