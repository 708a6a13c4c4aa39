// Opening return files made by our writer, and files that must be refused.
#include "returnfile/return_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "returnfile/opening_secrets.h"
#include "temp_files.h"
#include "writer/container_writer.h"

namespace lx {
namespace {

// Writes containers to a temporary folder, opens them again and checks the body, the flags, the
// spare bytes and the wiping of secrets. Body makes predictable bytes, Container turns them into a
// file image, and Open returns a copy of what the opening left behind. Body starts with C0 45
// because the writer refuses to protect a body that starts otherwise. Files that the opening has
// to refuse, and the one-byte body, are put together by hand from raw header bytes.
std::vector<uint8_t> Body(std::size_t size) {
  std::vector<uint8_t> body(size);
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<uint8_t>(i * 29 + 3);
  if (size >= 2) {
    body[0] = 0xC0;
    body[1] = 0x45;
  }
  return body;
}

// The fixed default seed makes the file image the same on each run, so a failure can be repeated.
std::vector<uint8_t> Container(const std::vector<uint8_t>& body, bool swapped,
                               std::optional<std::string> password, uint64_t seed = 7) {
  ContainerOptions options;
  options.swapped = swapped;
  options.password = std::move(password);
  options.seed = seed;
  std::vector<uint8_t> file = WriteReturnContainer(body, options);
  // A refused body would come back as an empty file and make the later opening fail for an
  // unrelated reason, so the refusal is reported here.
  EXPECT_FALSE(file.empty());
  return file;
}

// The starting values are ones the opening has to replace: -1 is no result the tests expect, and
// both flags begin as true, so a flag that is not cleared shows up.
struct Opened {
  int result = -1;
  bool wrongPassword = true;
  bool swappedMagic = true;
  std::vector<uint8_t> body;
};

Opened Open(const std::string& path, std::string_view password) {
  ReturnFile file;
  Opened opened;
  opened.result = OpenReturnFile(file, path.c_str(), password, &opened.wrongPassword,
                                 &opened.swappedMagic);
  EXPECT_EQ(file.file, nullptr) << "the file must be closed when the opening returns";
  EXPECT_EQ(file.position, 0u);
  // The ReturnFile is local and its body goes with it, so the bytes are copied out. A null body,
  // as after a missing file, leaves the copy empty.
  if (file.body) opened.body.assign(file.body.get(), file.body.get() + file.size);
  return opened;
}

class ReturnFileTest : public ::testing::Test {
 protected:
  test::TempFolder folder_;
};

TEST_F(ReturnFileTest, RoundTripsEveryByteOrderAndProtectionAndBodySize) {
  for (bool swapped : {false, true}) {
    for (bool isProtected : {false, true}) {
      // The opening reads and decrypts 256 KiB at a time: bodies of one whole
      // chunk, of a chunk and a block, and of two chunks and a partial block
      // chain across the chunks' edges; a body of more than 2 MiB is read into
      // a block of huge pages.
      for (std::size_t size : {2u, 7u, 8u, 15u, 16u, 1001u, 262144u, 262152u, 524301u, 2359309u}) {
        // Sizes 2 and 7 hold no whole block and 1001 is 125 blocks and one byte. 524301 is two
        // chunks of 262144 and 13 bytes; 2359309 is nine chunks and 13 bytes, which passes 2 MiB.
        SCOPED_TRACE(::testing::Message() << "swapped " << swapped << " protected "
                                          << isProtected << " size " << size);
        const std::vector<uint8_t> body = Body(size);
        const auto password = isProtected ? std::optional<std::string>("s3cret") : std::nullopt;
        const std::string path = folder_.Write("r.ret", Container(body, swapped, password));
        const Opened opened = Open(path, isProtected ? "s3cret" : "");
        EXPECT_EQ(opened.result, 1);
        EXPECT_FALSE(opened.wrongPassword);
        EXPECT_EQ(opened.swappedMagic, swapped);
        // Comparing the whole vector checks the length as well, so a lost or added tail byte
        // fails.
        EXPECT_EQ(opened.body, body);
        // Windows refuses to remove a file that is still open.
        EXPECT_TRUE(std::filesystem::remove(path));
      }
    }
  }
}

TEST_F(ReturnFileTest, BodyAllocationHasSixteenZeroedSpareBytes) {
  // A heap block and a mapped one.
  for (uint32_t size : {13u, 2097152u}) {
    // A body of 13 bytes ends inside a block, while 2097152 is exactly 2 MiB and fills its pages
    // to the end, so the spare bytes have to come from memory beyond them.
    SCOPED_TRACE(size);
    const std::vector<uint8_t> body = Body(size);
    const std::string path = folder_.Write("r.ret", Container(body, false, std::nullopt));
    ReturnFile file;
    // Both flag pointers may be null when the caller does not want the answers.
    ASSERT_EQ(OpenReturnFile(file, path.c_str(), "", nullptr, nullptr), 1);
    ASSERT_EQ(file.size, size);
    // These bytes lie past file.size and are no part of the body, but they must be allocated and
    // zero.
    for (uint32_t i = 0; i < kBodySpare; ++i) EXPECT_EQ(file.body[file.size + i], 0) << i;
    // Releasing resets the size along with the pointer, so no stale length is left beside a null
    // body.
    ReleaseReturnFile(file);
    EXPECT_EQ(file.body.get(), nullptr);
    EXPECT_EQ(file.size, 0u);
    // Removal works only if neither the opening nor the release left the file open.
    EXPECT_TRUE(std::filesystem::remove(path));
  }
}

TEST_F(ReturnFileTest, ShortAndForeignFilesAreRefusedWithTheWrongPasswordFlagClear) {
  // This has the length of a full header and a good magic, so the only thing wrong with it is that
  // no body follows.
  std::vector<uint8_t> headerOnly(kReturnHeaderSize, 0x11);
  std::memcpy(headerOnly.data(), "DIVA", 4);
  std::vector<uint8_t> foreign = headerOnly;
  // One extra byte gives the file a body, which leaves the magic as the reason for the refusal.
  // lowerCase is copied from it and has the same length.
  foreign.push_back(0);
  std::memcpy(foreign.data(), "DIVB", 4);
  std::vector<uint8_t> lowerCase = foreign;
  std::memcpy(lowerCase.data(), "dada", 4);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"1 byte", {'D'}},
      {"2 bytes", {'D', 'I'}},
      {"3 bytes", {'D', 'I', 'V'}},
      {"magic alone", {'D', 'I', 'V', 'A'}},
      {"header cut short", std::vector<uint8_t>(headerOnly.begin(), headerOnly.end() - 1)},
      {"exactly 384 bytes", headerOnly},
      {"other magic", foreign},
      {"magic in lower case", lowerCase},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Opened opened = Open(folder_.Write("bad.ret", c.bytes), "");
    EXPECT_EQ(opened.result, 0);
    // A clear flag tells the caller that another password would not help with this file.
    EXPECT_FALSE(opened.wrongPassword);
  }
  const Opened missing = Open(folder_.PathOf("missing.ret"), "");
  EXPECT_EQ(missing.result, 0);
  EXPECT_FALSE(missing.wrongPassword);
  // Open starts this flag as true, so a clear value shows it is reset even when there is no file
  // to read a magic from.
  EXPECT_FALSE(missing.swappedMagic);

  ReturnFile file;
  // A null path is answered with result 0, like a missing file.
  EXPECT_EQ(OpenReturnFile(file, nullptr, "", nullptr, nullptr), 0);
}

TEST_F(ReturnFileTest, OneByteBodyIsNotEncrypted) {
  for (bool swapped : {false, true}) {
    // The image is built by hand. One byte is less than an 8-byte block, so it has to come back as
    // stored whatever the key is, and the password plays no part.
    std::vector<uint8_t> bytes(kReturnHeaderSize + 1, 0x00);
    std::memcpy(bytes.data(), swapped ? "DADA" : "DIVA", 4);
    bytes.back() = 0xC0;
    const Opened opened = Open(folder_.Write("one.ret", bytes), "any");
    EXPECT_EQ(opened.result, 1);
    EXPECT_EQ(opened.swappedMagic, swapped);
    EXPECT_EQ(opened.body, std::vector<uint8_t>{0xC0});
  }
}

TEST_F(ReturnFileTest, FifteenByteBodyKeepsItsLastSevenBytesAsStored) {
  const std::vector<uint8_t> body = Body(15);
  const std::vector<uint8_t> file = Container(body, true, std::string("pw"));
  // The first eight bytes must differ from the body, which shows that the block was encrypted and
  // the equal tail is not just an unencrypted file.
  EXPECT_NE(std::vector<uint8_t>(file.begin() + kReturnHeaderSize, file.begin() + kReturnHeaderSize + 8),
            std::vector<uint8_t>(body.begin(), body.begin() + 8));
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + kReturnHeaderSize + 8, file.end()),
            std::vector<uint8_t>(body.begin() + 8, body.end()));
  EXPECT_EQ(Open(folder_.Write("r.ret", file), "pw").body, body);
}

TEST_F(ReturnFileTest, UnprotectedFileOpensWithAnyPassword) {
  const std::vector<uint8_t> body = Body(40);
  const std::string path = folder_.Write("r.ret", Container(body, false, std::nullopt));
  // The password is not looked at for an unprotected file, so an empty, a wrong and a long one all
  // open it, and none sets the flag.
  for (const char* password : {"", "x", "a much longer password than the key schedule uses at all"}) {
    SCOPED_TRACE(password);
    const Opened opened = Open(path, password);
    EXPECT_EQ(opened.result, 1);
    EXPECT_FALSE(opened.wrongPassword);
    EXPECT_EQ(opened.body, body);
  }
}

TEST_F(ReturnFileTest, ProtectedFileNeedsItsPassword) {
  const std::vector<uint8_t> body = Body(64);
  for (bool swapped : {false, true}) {
    const std::string path = folder_.Write("p.ret", Container(body, swapped, std::string("Tax2005")));
    const struct {
      const char* password;
      // The near misses are another case, an added space and a missing last character. The
      // password has to match exactly, with no trimming or folding.
      int result;
    } cases[] = {{"", 0}, {"tax2005", 0}, {"Tax2005 ", 0}, {"Tax200", 0}, {"Tax2005", 1}};
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << "swapped " << swapped << " password '" << c.password << "'");
      const Opened opened = Open(path, c.password);
      EXPECT_EQ(opened.result, c.result);
      // Here the file itself is good, so result 0 and the flag go together.
      EXPECT_EQ(opened.wrongPassword, c.result == 0);
      // The byte order comes from the magic, not from the password, so it is right even when the
      // opening fails.
      EXPECT_EQ(opened.swappedMagic, swapped);
      // The body stays for the caller to release, decrypted or not.
      EXPECT_EQ(opened.body.size(), body.size());
    }
  }
}

TEST_F(ReturnFileTest, EmptyPasswordIsAPasswordOfItsOwn) {
  const std::vector<uint8_t> body = Body(24);
  // An empty string is present as a password, unlike std::nullopt, so the writer protects the file
  // with it, and only the empty password opens it.
  const std::string path = folder_.Write("e.ret", Container(body, false, std::string()));
  EXPECT_EQ(Open(path, "").result, 1);
  const Opened withOther = Open(path, "x");
  EXPECT_EQ(withOther.result, 0);
  EXPECT_TRUE(withOther.wrongPassword);
}

TEST_F(ReturnFileTest, FlagsAreClearedOnEntry) {
  const std::string path = folder_.Write("r.ret", Container(Body(16), false, std::nullopt));
  // Both start as true against an unprotected file in the unswapped order, so a successful opening
  // has to clear them itself.
  bool wrong = true;
  bool swapped = true;
  ReturnFile file;
  EXPECT_EQ(OpenReturnFile(file, path.c_str(), "", &wrong, &swapped), 1);
  EXPECT_FALSE(wrong);
  EXPECT_FALSE(swapped);
}

// Whatever the opening put in the states, the header copy and the decrypted
// key block reads zero once it returns, whether it succeeded or not.
TEST_F(ReturnFileTest, SecretsAreWipedOnEveryPath) {
  const std::vector<uint8_t> body = Body(48);
  // Elements of a braced list are evaluated in order, so the first row has written p.ret by the
  // time the second uses its path. Moving the second row up would turn it into a missing-file
  // case.
  const struct {
    const char* what;
    std::string path;
    const char* password;
    int result;
  } cases[] = {
      {"protected, right password", folder_.Write("p.ret", Container(body, true, std::string("pw"))), "pw", 1},
      {"protected, wrong password", folder_.PathOf("p.ret"), "nope", 0},
      {"unprotected", folder_.Write("u.ret", Container(body, false, std::nullopt)), "", 1},
      {"short file", folder_.Write("s.ret", {'D', 'I', 'V', 'A', 0}), "pw", 0},
      {"missing file", folder_.PathOf("missing.ret"), "pw", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto secrets = std::make_unique<OpeningSecrets>();
    // The fill makes untouched bytes recognisable: a byte is either still 0xA5, wiped to 0, or
    // something the opening left behind.
    std::memset(static_cast<void*>(secrets.get()), 0xA5, sizeof *secrets);
    ReturnFile file;
    // The secrets are passed in from outside, so the test can still read that memory after the
    // opening has returned.
    EXPECT_EQ(OpenReturnFile(file, c.path.c_str(), c.password, nullptr, nullptr, *secrets), c.result);
    // Every byte the opening wrote is wiped; only the parts it never used
    // (an unprotected file's password state) may keep the fill.
    const auto* bytes = reinterpret_cast<const uint8_t*>(secrets.get());
    std::size_t held = 0;
    // Each comparison adds 1 for a byte that is neither 0 nor the fill, so held counts the bytes
    // left behind.
    for (std::size_t i = 0; i < sizeof *secrets; ++i) held += bytes[i] != 0 && bytes[i] != 0xA5;
    EXPECT_EQ(held, 0u);
  }
}

TEST_F(ReturnFileTest, AnotherOpeningReplacesTheEarlierBody) {
  const std::string good = folder_.Write("g.ret", Container(Body(30), false, std::nullopt));
  ReturnFile file;
  ASSERT_EQ(OpenReturnFile(file, good.c_str(), "", nullptr, nullptr), 1);
  // Even an opening that fails gives up the earlier body first, so the caller cannot take the old
  // bytes for those of the new file.
  EXPECT_EQ(OpenReturnFile(file, folder_.PathOf("missing.ret").c_str(), "", nullptr, nullptr), 0);
  EXPECT_EQ(file.body.get(), nullptr);
  EXPECT_EQ(file.size, 0u);
}

}  // namespace
}  // namespace lx
