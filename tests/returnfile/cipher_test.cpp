// The block cipher against the published test vectors, its chaining mode and
// the byte-reversed variant.
#include "returnfile/cipher.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lx {
namespace {

// Checks a 64-bit block cipher through its key setup, single-block calls, in-place chaining calls
// and table loading. Hex turns text into bytes, Keyed builds a state from a key and Encrypt passes
// one 64-bit value through the block call, so a vector test is a chain of the three. Fixed vectors
// pin the absolute output; the later tests compare one run with another and so hold the relations
// between keys, tails and the swapped variant. A state has to be keyed before it is used, and
// because chaining overwrites its data, the tests keep a copy to compare with.
std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> bytes;
  // The bound i + 1 < size drops an odd last digit: "012" gives the single byte 01. A pair that
  // does not start with a hex digit makes stoul throw, which fails the test.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
  return bytes;
}

// The high 32 bits are the left half, so 0x0123456789ABCDEF goes in as left 0x01234567 and right
// 0x89ABCDEF. EncryptBlock replaces both halves in place, and they are joined again in the same
// order.
uint64_t Encrypt(const CipherState& state, uint64_t block) {
  uint32_t left = static_cast<uint32_t>(block >> 32);
  uint32_t right = static_cast<uint32_t>(block);
  EncryptBlock(state, left, right);
  return uint64_t{left} << 32 | right;
}

// Builds the tables anew for each call, so states made from different keys share nothing. The
// swapped flag chooses the tables only; the chaining calls take their own flag, and the two have
// to agree.
CipherState Keyed(const std::vector<uint8_t>& key, bool swapped = false) {
  CipherState state;
  KeyCipher(state, key.data(), key.size(), swapped);
  return state;
}

// The key is hex text for Hex, while plain and cipher are numbers whose topmost byte is the first
// byte of the block.
struct EcbVector {
  const char* key;
  uint64_t plain;
  uint64_t cipher;
};

// The published electronic-codebook set: 8-byte keys.
constexpr EcbVector kEcbVectors[] = {
    {"0000000000000000", 0x0000000000000000, 0x4EF997456198DD78},
    {"FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFF, 0x51866FD5B85ECB8A},
    {"3000000000000000", 0x1000000000000001, 0x7D856F9A613063F2},
    {"1111111111111111", 0x1111111111111111, 0x2466DD878B963C9D},
    {"0123456789ABCDEF", 0x1111111111111111, 0x61F9C3802281B096},
    {"1111111111111111", 0x0123456789ABCDEF, 0x7D0CC630AFDA1EC7},
    {"FEDCBA9876543210", 0x0123456789ABCDEF, 0x0ACEAB0FC6A0A28D},
    {"7CA110454A1A6E57", 0x01A1D6D039776742, 0x59C68245EB05282B},
    {"0131D9619DC1376E", 0x5CD54CA83DEF57DA, 0xB1B8CC0B250F09A0},
    {"07A1133E4A0B2686", 0x0248D43806F67172, 0x1730E5778BEA1DA4},
    {"3849674C2602319E", 0x51454B582DDF440A, 0xA25E7856CF2651EB},
    {"04B915BA43FEB5B6", 0x42FD443059577FA2, 0x353882B109CE8F1A},
    {"0113B970FD34F2CE", 0x059B5E0851CF143A, 0x48F4D0884C379918},
    {"0170F175468FB5E6", 0x0756D8E0774761D2, 0x432193B78951FC98},
    {"43297FAD38E373FE", 0x762514B829BF486A, 0x13F04154D69D1AE5},
    {"07A7137045DA2A16", 0x3BDD119049372802, 0x2EEDDA93FFD39C79},
    {"04689104C2FD3B2F", 0x26955F6835AF609A, 0xD887E0393C2DA6E3},
    {"37D06BB516CB7546", 0x164D5E404F275232, 0x5F99D04F5B163969},
    {"1F08260D1AC2465E", 0x6B056E18759F5CCA, 0x4A057A3B24D3977B},
    {"584023641ABA6176", 0x004BD6EF09176062, 0x452031C1E4FADA8E},
    {"025816164629B007", 0x480D39006EE762F2, 0x7555AE39F59B87BD},
    {"49793EBC79B3258F", 0x437540C8698F3CFA, 0x53C55F9CB49FC019},
    {"4FB05E1515AB73A7", 0x072D43A077075292, 0x7A8E7BFA937E89A3},
    {"49E95D6D4CA229BF", 0x02FE55778117F12A, 0xCF9C5D7A4986ADB5},
    {"018310DC409B26D6", 0x1D9D5C5018F728C2, 0xD1ABB290658BC778},
    {"1C587F1C13924FEF", 0x305532286D6F295A, 0x55CB3774D13EF201},
    {"0101010101010101", 0x0123456789ABCDEF, 0xFA34EC4847B268B2},
    {"1F1F1F1F0E0E0E0E", 0x0123456789ABCDEF, 0xA790795108EA3CAE},
    {"E0FEE0FEF1FEF1FE", 0x0123456789ABCDEF, 0xC39E072D9FAC631D},
    {"0000000000000000", 0xFFFFFFFFFFFFFFFF, 0x014933E0CDAFF6E4},
    {"FFFFFFFFFFFFFFFF", 0x0000000000000000, 0xF21E9A77B71C49BC},
    {"0123456789ABCDEF", 0x0000000000000000, 0x245946885754369A},
    {"FEDCBA9876543210", 0xFFFFFFFFFFFFFFFF, 0x6B5C5A9C5D9E0A5A},
};

TEST(CipherTest, PublishedEcbVectorsEncryptAndDecrypt) {
  for (const EcbVector& v : kEcbVectors) {
    // Keys repeat between rows: 0000000000000000 comes with a zero plaintext and with one of all
    // ones. The trace alone therefore does not single out the row; the compared values do.
    SCOPED_TRACE(v.key);
    const CipherState state = Keyed(Hex(v.key));
    EXPECT_EQ(Encrypt(state, v.plain), v.cipher);
    // Decryption starts from the published ciphertext, not from what Encrypt returned, so each
    // direction is held to the vector by itself.
    uint32_t left = static_cast<uint32_t>(v.cipher >> 32);
    uint32_t right = static_cast<uint32_t>(v.cipher);
    DecryptBlock(state, left, right);
    EXPECT_EQ(uint64_t{left} << 32 | right, v.plain);
  }
}

// The published variable-key-length set: prefixes of one key, one plaintext.
TEST(CipherTest, PublishedVariableKeyLengthVectors) {
  const std::vector<uint8_t> key = Hex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
  constexpr uint64_t kPlain = 0xFEDCBA9876543210;
  constexpr uint64_t kCipher[24] = {
      0xF9AD597C49DB005E, 0xE91D21C1D961A6D6, 0xE9C2B70A1BC65CF3, 0xBE1E639408640F05,
      0xB39E44481BDB1E6E, 0x9457AA83B1928C0D, 0x8BB77032F960629D, 0xE87A244E2CC85E82,
      0x15750E7A4F4EC577, 0x122BA70B3AB64AE0, 0x3A833C9AFFC537F6, 0x9409DA87A90F6BF2,
      0x884F80625060B8B4, 0x1F85031C19E11968, 0x79D9373A714CA34F, 0x93142887EE3BE15C,
      0x03429E838CE2D14B, 0xA4299E27469FF67B, 0xAFD5AED1C1BC96A8, 0x10851C0E3858DA9F,
      0xE6F51ED79B9DB21F, 0x64A6E14AFD36B46F, 0x80C7D7D45A5479AD, 0x05044B62FA52D080,
  };
  for (std::size_t length = 1; length <= key.size(); ++length) {
    SCOPED_TRACE(length);
    CipherState state;
    // Passing a pointer and a length keys the state with a prefix without copying it: length 1
    // uses F0 alone, length 3 uses F0 E1 D2.
    KeyCipher(state, key.data(), length, false);
    // Entry 0 belongs to the one-byte key, hence length - 1; the 24 entries match the 24 key
    // bytes.
    EXPECT_EQ(Encrypt(state, kPlain), kCipher[length - 1]);
  }
}

// The published chaining-mode vector: a 16-byte key and "7654321 Now is the
// time for " padded with zeros to four blocks.
TEST(CipherTest, PublishedChainedVectorAndItsInverse) {
  const CipherState state = Keyed(Hex("0123456789ABCDEFF0E1D2C3B4A59687"));
  const std::vector<uint8_t> iv = Hex("FEDCBA9876543210");
  const std::string text = "7654321 Now is the time for ";
  std::vector<uint8_t> data(text.begin(), text.end());
  // The text has 28 characters, so four zero bytes bring it to 32, a whole number of 8-byte
  // blocks. Without them the last four characters would be a tail that chaining leaves
  // unencrypted.
  data.resize(32, 0);
  const std::vector<uint8_t> plain = data;

  EncryptChained(state, data, CipherIv(iv.data(), kCipherIvSize), false);
  EXPECT_EQ(data, Hex("6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC"));
  // Decryption has to start again from the original vector; the state itself can be reused, as
  // chaining takes it as const.
  DecryptChained(state, data, CipherIv(iv.data(), kCipherIvSize), false);
  EXPECT_EQ(data, plain);
}

// Looks at the tables before a key is mixed in. The first p word is the start of pi's fraction in
// hex, and reversing its bytes turns 24 3F 6A 88 into 88 6A 3F 24. The last word of the last box
// shows that loading and reversing reach the end of the tables.
TEST(CipherTest, FreshTablesStartFromPiAndAreByteReversedForTheVariant) {
  CipherState plain;
  CipherState swapped;
  LoadInitialTables(plain, false);
  LoadInitialTables(swapped, true);
  EXPECT_EQ(plain.p[0], 0x243F6A88u);
  EXPECT_EQ(swapped.p[0], 0x886A3F24u);
  EXPECT_EQ(plain.s[0][0], 0xD1310BA6u);
  EXPECT_EQ(plain.s[3][255], 0x3AC372E6u);
  EXPECT_EQ(swapped.s[3][255], 0xE672C33Au);
}

TEST(CipherTest, TailOfFewerThanEightBytesStaysAsRead) {
  const CipherState state = Keyed(Hex("0011223344"));
  const std::vector<uint8_t> iv = Hex("0102030405060708");
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped);
    // Fifteen bytes are one block and a tail of seven, the longest tail there can be. The bytes
    // run from 0x30 to 0x3E, all different, so a moved byte would show.
    std::vector<uint8_t> data(15);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0x30 + i);
    const std::vector<uint8_t> original = data;
    DecryptChained(state, data, CipherIv(iv.data(), kCipherIvSize), swapped);
    // The first block has to change, or the tail check below would also pass if nothing had been
    // decrypted.
    EXPECT_NE(std::vector<uint8_t>(data.begin(), data.begin() + 8),
              std::vector<uint8_t>(original.begin(), original.begin() + 8));
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 8, data.end()),
              std::vector<uint8_t>(original.begin() + 8, original.end()));
    // Encrypting what was decrypted must give the start again, which shows that the two calls are
    // inverses in this order as well and agree on where the tail begins.
    EncryptChained(state, data, CipherIv(iv.data(), kCipherIvSize), swapped);
    EXPECT_EQ(data, original);
  }
}

TEST(CipherTest, ShortKeysRepeatAndBytesFromThe73rdOnAreIgnored) {
  const std::vector<uint8_t> three = {0x9A, 0x01, 0xE7};
  // The size before each push is the index of the new byte, so size % 3 walks the short key in a
  // circle: at size 4 it picks three[1], 0x01.
  std::vector<uint8_t> repeated;
  while (repeated.size() < kMaxCipherKeyBytes) repeated.push_back(three[repeated.size() % 3]);
  EXPECT_EQ(Encrypt(Keyed(three), 0x0123456789ABCDEF), Encrypt(Keyed(repeated), 0x0123456789ABCDEF));

  std::vector<uint8_t> longKey(100);
  // Multiplying by 7 is one-to-one modulo 256, so the 100 bytes are all different and the long key
  // has no repeating pattern that a shorter key could match.
  for (std::size_t i = 0; i < longKey.size(); ++i) longKey[i] = static_cast<uint8_t>(7 * i + 1);
  std::vector<uint8_t> otherTail = longKey;
  // Index 72 is the 73rd byte and index 99 the last, so both ends of the ignored part are changed.
  otherTail[72] ^= 0xFF;
  otherTail[99] ^= 0x01;
  const std::vector<uint8_t> first72(longKey.begin(), longKey.begin() + 72);
  const uint64_t expected = Encrypt(Keyed(first72), 0);
  EXPECT_EQ(Encrypt(Keyed(longKey), 0), expected);
  EXPECT_EQ(Encrypt(Keyed(otherTail), 0), expected);
  // The 72nd byte still counts.
  std::vector<uint8_t> changed72 = first72;
  // Index 71 is the last byte that counts; one flipped bit there has to change the ciphertext.
  changed72[71] ^= 0x01;
  EXPECT_NE(Encrypt(Keyed(changed72), 0), expected);
}

TEST(CipherTest, EmptyKeyActsAsZeroBytes) {
  CipherState empty;
  // A null pointer is allowed with length 0. Since short keys repeat, the one-byte key 00 it is
  // compared with stands for zeros throughout.
  KeyCipher(empty, nullptr, 0, false);
  EXPECT_EQ(Encrypt(empty, 0x1122334455667788), Encrypt(Keyed({0}), 0x1122334455667788));
}

// The variant is the flag-clear cipher over byte-reversed initial tables with
// block and vector halves stored least significant byte first. The reference
// below chains by hand so that it shares nothing with DecryptChained.
TEST(CipherTest, SwappedVariantIsPlainCipherOverReversedTablesWithLittleEndianHalves) {
  const std::vector<uint8_t> key = Hex("5EC12E7B0A55D00DFEEDFACE");
  const std::vector<uint8_t> iv = Hex("A1B2C3D4E5F60718");
  // Five whole blocks and three more bytes, 43 in all, so the comparison covers both chaining and
  // an untouched tail.
  std::vector<uint8_t> data(8 * 5 + 3);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);

  // Swaps the four bytes end for end: 0x11223344 becomes 0x44332211.
  auto reverse = [](uint32_t w) {
    return w >> 24 | (w >> 8 & 0xFF00u) | (w << 8 & 0xFF0000u) | w << 24;
  };
  CipherState reference;
  LoadInitialTables(reference, false);
  for (uint32_t& word : reference.p) word = reverse(word);
  for (auto& box : reference.s)
    for (uint32_t& word : box) word = reverse(word);
  // The key goes in only after the tables are reversed. Reversing afterwards would turn round
  // words that already hold key material and give another state.
  ExpandKey(reference, key.data(), key.size());

  // The first byte is the lowest: 01 02 03 04 reads as 0x04030201. putLittle is the exact inverse.
  auto little = [](const uint8_t* b) {
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  };
  auto putLittle = [](uint8_t* b, uint32_t w) {
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(w >> (8 * i));
  };
  std::vector<uint8_t> expected = data;
  uint32_t v1 = little(iv.data());
  uint32_t v2 = little(iv.data() + 4);
  // The blocks start at 0, 8, 16, 24 and 32. At 40 the test 48 <= 43 fails, so bytes 40 to 42 stay
  // as they were.
  for (std::size_t at = 0; at + 8 <= expected.size(); at += 8) {
    const uint32_t c1 = little(&expected[at]);
    const uint32_t c2 = little(&expected[at + 4]);
    // DecryptBlock overwrites its arguments, so it gets copies; c1 and c2 must survive as the
    // vector for the next block.
    uint32_t d1 = c1;
    uint32_t d2 = c2;
    DecryptBlock(reference, d1, d2);
    putLittle(&expected[at], d1 ^ v1);
    putLittle(&expected[at + 4], d2 ^ v2);
    v1 = c1;
    v2 = c2;
  }

  const CipherState variant = Keyed(key, true);
  std::vector<uint8_t> swapped = data;
  DecryptChained(variant, swapped, CipherIv(iv.data(), kCipherIvSize), true);
  EXPECT_EQ(swapped, expected);

  std::vector<uint8_t> plain = data;
  DecryptChained(Keyed(key, false), plain, CipherIv(iv.data(), kCipherIvSize), false);
  // Same key, vector and data with the flag clear must give something else, or the flag would have
  // no effect.
  EXPECT_NE(plain, swapped);
}

}  // namespace
}  // namespace lx
