// Our container writer's header and refusals, and the container facts that
// inspection reads without a password.
#include "writer/container_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "returnfile/container_info.h"
#include "returnfile/return_header.h"
#include "temp_files.h"
#include "test_bodies.h"

namespace lx {
namespace {

// Checks the bytes of written containers and what can be read back from them without a password.
// Options gathers the settings for WriteReturnContainer; the writer tests look at the returned
// vector directly, while the fixture's tests store files in a temporary folder for
// ReadContainerInfo. The writer signals a refusal with an empty vector, the reader with result 0
// and a problem text. A nonzero seed repeats the same output, which lets tests compare two files
// byte by byte, and seed 0 gives new bytes each time.
ContainerOptions Options(bool swapped, std::optional<std::string> password, uint64_t seed) {
  ContainerOptions options;
  options.swapped = swapped;
  options.password = std::move(password);
  options.seed = seed;
  return options;
}

TEST(ContainerWriterTest, HeaderHoldsMagicFlagAndKeyBlock) {
  const std::vector<uint8_t> body = test::MakeBody({}, 100);
  for (bool swapped : {false, true}) {
    for (bool isProtected : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "swapped " << swapped << " protected " << isProtected);
      // An absent password means an unprotected file. An empty string would still be a password
      // and ask for protection.
      const auto password = isProtected ? std::optional<std::string>("pw") : std::nullopt;
      const std::vector<uint8_t> file = WriteReturnContainer(body, Options(swapped, password, 99));
      // Encryption adds no padding, so the file is exactly the header and the body's own length.
      // The assert also guards the indexing below.
      ASSERT_EQ(file.size(), kReturnHeaderSize + body.size());
      EXPECT_EQ(std::string(file.begin(), file.begin() + 4), swapped ? "DADA" : "DIVA");
      // Only equality with the mark has a meaning here; an unprotected file may hold any other
      // value in this byte.
      EXPECT_EQ(file[kProtectionOffset] == kProtectedMark, isProtected);
    }
  }
}

// With the seed fixed, the protected and the unprotected file share the body
// key; only the protected one stores it encrypted.
TEST(ContainerWriterTest, ProtectedKeyBlockIsTheBodyKeyEncrypted) {
  const std::vector<uint8_t> body = test::MakeBody({});
  const auto plain = WriteReturnContainer(body, Options(false, std::nullopt, 5));
  const auto sealed = WriteReturnContainer(body, Options(false, std::string("pw"), 5));
  // A refused body gives an empty vector, and slicing that at the header offsets would run past
  // its end, so the test stops here first.
  ASSERT_FALSE(plain.empty());
  ASSERT_FALSE(sealed.empty());
  const auto keyOf = [](const std::vector<uint8_t>& file) {
    return std::vector<uint8_t>(file.begin() + kKeyBlockOffset,
                                file.begin() + kKeyBlockOffset + kKeyBlockSize);
  };
  EXPECT_NE(keyOf(plain), keyOf(sealed));
  // Equal bodies show that the password affects only how the key is stored, not the key the body
  // is encrypted with.
  EXPECT_EQ(std::vector<uint8_t>(plain.begin() + kReturnHeaderSize, plain.end()),
            std::vector<uint8_t>(sealed.begin() + kReturnHeaderSize, sealed.end()));
}

TEST(ContainerWriterTest, SeedGivesTheSameBytesAndZeroGivesFreshOnes) {
  const std::vector<uint8_t> body = test::MakeBody({});
  EXPECT_EQ(WriteReturnContainer(body, Options(true, std::string("x"), 42)),
            WriteReturnContainer(body, Options(true, std::string("x"), 42)));
  EXPECT_NE(WriteReturnContainer(body, Options(true, std::string("x"), 42)),
            WriteReturnContainer(body, Options(true, std::string("x"), 43)));
  // Zero is not a seed like 42: two calls with the same options have to differ, which here shows
  // the output is not fixed.
  EXPECT_NE(WriteReturnContainer(body, Options(false, std::nullopt, 0)),
            WriteReturnContainer(body, Options(false, std::nullopt, 0)));
}

TEST(ContainerWriterTest, UnprotectedFlagByteIsNeverTheProtectionMark) {
  const std::vector<uint8_t> body = {1, 2, 3};
  std::set<uint8_t> seen;
  // With 2000 seeds and 256 byte values, a writer that did not avoid the mark would be expected to
  // hit it about eight times.
  for (uint64_t seed = 1; seed <= 2000; ++seed) {
    const auto file = WriteReturnContainer(body, Options(false, std::nullopt, seed));
    ASSERT_FALSE(file.empty());
    ASSERT_NE(file[kProtectionOffset], kProtectedMark) << seed;
    seen.insert(file[kProtectionOffset]);
  }
  // At most 255 values are left once the mark is excluded, so more than 200 means the byte is
  // spread over nearly the whole range.
  EXPECT_GT(seen.size(), 200u);  // filler, not a fixed byte
}

TEST(ContainerWriterTest, RefusesBodiesTheReaderCouldNotAccept) {
  // A protected body has to begin with C0 45. The rows miss this by length, by the first byte and
  // by the second; the last uses an empty password, which still counts as protection. An empty
  // body is refused either way.
  const struct {
    const char* what;
    std::vector<uint8_t> body;
    std::optional<std::string> password;
  } cases[] = {
      {"empty, unprotected", {}, std::nullopt},
      {"empty, protected", {}, std::string("pw")},
      {"protected, one byte", {0xC0}, std::string("pw")},
      {"protected, wrong first byte", {0xC1, 0x45, 0}, std::string("pw")},
      {"protected, wrong second byte", {0xC0, 0x44, 0}, std::string("")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(WriteReturnContainer(c.body, Options(false, c.password, 1)).empty());
  }
  // Without a password nothing about the body is checked.
  EXPECT_FALSE(WriteReturnContainer(std::vector<uint8_t>{0xC1}, Options(false, std::nullopt, 1)).empty());
}

// GoogleTest builds a new fixture object for each test, so the tests do not share a folder_.
class ContainerInfoTest : public ::testing::Test {
 protected:
  test::TempFolder folder_;
};

TEST_F(ContainerInfoTest, DescribesFilesOurWriterMade) {
  for (bool swapped : {false, true}) {
    for (bool isProtected : {false, true}) {
      const auto password = isProtected ? std::optional<std::string>("pw") : std::nullopt;
      const std::vector<uint8_t> body = test::MakeBody({}, 19);
      const auto path = folder_.Write("r.ret", WriteReturnContainer(body, Options(swapped, password, 3)));
      ContainerInfo info;
      ASSERT_EQ(ReadContainerInfo(path.c_str(), info), 1);
      EXPECT_EQ(info.problem, nullptr);
      EXPECT_EQ(std::string(info.magic, info.magic + 4), swapped ? "DADA" : "DIVA");
      EXPECT_TRUE(info.magicKnown);
      EXPECT_EQ(info.swapped, swapped);
      EXPECT_EQ(info.isProtected, isProtected);
      EXPECT_EQ(info.fileSize, kReturnHeaderSize + body.size());
      EXPECT_EQ(info.bodySize, body.size());
      // The body splits into 8-byte blocks and a rest that stays unencrypted: 43 bytes would be 5
      // whole blocks and a tail of 3.
      EXPECT_EQ(info.wholeBlocks, body.size() / 8);
      EXPECT_EQ(info.plainTail, body.size() % 8);
    }
  }
}

TEST_F(ContainerInfoTest, SaysWhyAFileCannotBeRead) {
  std::vector<uint8_t> header(kReturnHeaderSize, 0);
  std::memcpy(header.data(), "DADA", 4);
  std::vector<uint8_t> foreign = header;
  // One byte after the header gives this file a body, so its magic is the only thing that can get
  // it refused.
  foreign.push_back(1);
  std::memcpy(foreign.data(), "ZIP!", 4);
  // The two flags record how far reading got. Fewer than four bytes leave both clear; a foreign
  // magic stops the reading before the header, even though the header is all there; a header alone
  // is read in full and refused because no body follows.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    bool magicRead;
    bool headerRead;
  } cases[] = {
      {"empty", {}, false, false},
      {"3 bytes", {'D', 'A', 'D'}, false, false},
      {"foreign magic", foreign, true, false},
      {"header cut short", std::vector<uint8_t>(header.begin(), header.begin() + 100), true, false},
      {"header alone", header, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ContainerInfo info;
    EXPECT_EQ(ReadContainerInfo(folder_.Write("bad.ret", c.bytes).c_str(), info), 0);
    EXPECT_NE(info.problem, nullptr);
    EXPECT_EQ(info.magicRead, c.magicRead);
    EXPECT_EQ(info.headerRead, c.headerRead);
    // The size is filled in for refused files too, including the empty one.
    EXPECT_EQ(info.fileSize, c.bytes.size());
  }
  // A file that cannot be opened is reported the same way, with result 0 and a problem text.
  ContainerInfo missing;
  EXPECT_EQ(ReadContainerInfo(folder_.PathOf("missing.ret").c_str(), missing), 0);
  EXPECT_NE(missing.problem, nullptr);
}

}  // namespace
}  // namespace lx
