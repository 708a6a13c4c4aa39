// Fuzz target: block decompression of damaged streams, and a round trip of our
// compressor.
//
// Input: the expected size (2 bytes, low byte first), then the compressed
// bytes, given to DecompressBlock as the blob reader gives them (a source of
// capacity n + 1). The whole input is also compressed with CompressBlock and
// expanded again, which must give it back exactly.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "decode/byte_buffer.h"
#include "decode/decompress.h"
#include "fuzz_input.h"
#include "writer/compress.h"

namespace {

// A source buffer as the blob reader fills it: capacity n + 1, n bytes.
bool FillSource(lx::ByteBuffer& source, const std::vector<uint8_t>& bytes) {
  if (!source.Allocate(static_cast<uint32_t>(bytes.size()) + 1)) return false;
  for (const uint8_t byte : bytes) source.Append(byte);
  return true;
}

void ExpandDamaged(const std::vector<uint8_t>& compressed, uint32_t expectedSize) {
  lx::ByteBuffer source;
  lx::ByteBuffer destination;
  if (!FillSource(source, compressed) || !destination.Allocate(expectedSize)) return;
  const int32_t produced = lx::DecompressBlock(source, destination, expectedSize);
  if (produced < -1 || produced > static_cast<int32_t>(expectedSize)) __builtin_trap();
  // The bytes produced are the bytes appended; the spare byte got the 0x00.
  if (produced >= 0 && destination.length() != static_cast<uint32_t>(produced)) __builtin_trap();
  if (source.length() != source.capacity()) __builtin_trap();
}

void RoundTrip(const uint8_t* data, std::size_t size) {
  if (size > lx::kMaxBlockSize) return;
  const auto n = static_cast<uint32_t>(size);
  const std::optional<std::vector<uint8_t>> compressed = lx::CompressBlock(data, n);
  if (!compressed) return;  // too long to travel compressed: the writer stores it
  lx::ByteBuffer source;
  lx::ByteBuffer destination;
  if (!FillSource(source, *compressed) || !destination.Allocate(n)) return;
  if (lx::DecompressBlock(source, destination, n) != static_cast<int32_t>(n)) __builtin_trap();
  if (n != 0 && std::memcmp(destination.data(), data, n) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  lx::fuzz::FuzzInput input(data, size);
  const uint16_t expectedSize = input.TakeWord();
  const std::vector<uint8_t> compressed = input.Rest();
  ExpandDamaged(compressed, expectedSize);
  RoundTrip(data, size);
  return 0;
}
