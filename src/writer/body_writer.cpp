#include "writer/body_writer.h"

#include "decode/body_reader.h"
#include "decode/record_tags.h"
#include "writer/compress.h"

namespace lx {

namespace {

// The blob length field that the reader does not use gets a value unlike the
// real length, so a reader that took the wrong field would fail.
constexpr uint16_t kUnusedLengthSkew = 0x0101;
constexpr uint32_t kMaxBlobLength = 0xFFFF;

}  // namespace

void BodyWriter::Bytes(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }

void BodyWriter::Fill(size_t n, uint8_t value) { bytes_.insert(bytes_.end(), n, value); }

void BodyWriter::Count(uint16_t value) {
  const auto low = static_cast<uint8_t>(value);
  const auto high = static_cast<uint8_t>(value >> 8);
  Byte(flags_.order ? low : high);
  Byte(flags_.order ? high : low);
}

void BodyWriter::Long(uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    const int shift = flags_.order ? 24 - 8 * i : 8 * i;
    Byte(static_cast<uint8_t>(value >> shift));
  }
}

void BodyWriter::Table16(std::vector<uint8_t>& table, uint16_t value, bool bigEndian) {
  const auto low = static_cast<uint8_t>(value);
  const auto high = static_cast<uint8_t>(value >> 8);
  table.push_back(bigEndian ? high : low);
  table.push_back(bigEndian ? low : high);
}

void BodyWriter::Table32(std::vector<uint8_t>& table, uint32_t value, bool bigEndian) {
  Table16(table, static_cast<uint16_t>(bigEndian ? value >> 16 : value), bigEndian);
  Table16(table, static_cast<uint16_t>(bigEndian ? value : value >> 16), bigEndian);
}

bool BodyWriter::Blob(const std::vector<uint8_t>& content) {
  std::optional<std::vector<uint8_t>> packed;
  if (!stored_ && content.size() <= kMaxBlobLength) {
    packed = CompressBlock(content.data(), static_cast<uint32_t>(content.size()));
  }
  const std::vector<uint8_t>& data = packed ? *packed : content;
  if (data.size() > kMaxBlobLength) return false;
  const auto length = static_cast<uint16_t>(data.size());
  const auto unused = static_cast<uint16_t>(length + kUnusedLengthSkew);
  // The reader takes the first length field under LayoutFlag, or when exactly
  // one of OrderFlag and SwappedMagicFlag is set; the second one otherwise.
  const bool firstCounts = flags_.layout || (flags_.order != flags_.swapped);
  Byte(packed ? kBlobCompressed : kBlobStored);
  Count(firstCounts ? length : unused);
  Count(firstCounts ? unused : length);
  if (packed) Count(0);  // the third field of a compressed blob is not used
  bytes_.insert(bytes_.end(), data.begin(), data.end());
  return true;
}

BodyWriter::Directory BodyWriter::BeginDirectory(uint8_t tag, uint16_t count, uint16_t secondCount) {
  const uint32_t at = position();
  Byte(tag);
  Count(count);
  Count(secondCount);
  const Directory placed{at, bytes_.size()};
  Fill(size_t{4} * count, 0);
  return placed;
}

void BodyWriter::PointAt(const Directory& directory, uint16_t entry, uint32_t target) {
  const uint32_t offset = target - directory.position;
  const size_t at = directory.firstOffset + size_t{4} * entry;
  for (int i = 0; i < 4; ++i) {
    const int shift = flags_.order ? 24 - 8 * i : 8 * i;
    bytes_[at + static_cast<size_t>(i)] = static_cast<uint8_t>(offset >> shift);
  }
}

}  // namespace lx
