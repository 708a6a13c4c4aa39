// The encoder under our return writer: framing numbers, table numbers, blobs
// and directories with their offsets patched in once the children are placed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/data_flags.h"

namespace lx {

class BodyWriter {
 public:
  BodyWriter(const DataFlags& flags, bool stored) : flags_(flags), stored_(stored) {}

  uint32_t position() const { return static_cast<uint32_t>(bytes_.size()); }
  void Byte(uint8_t value) { bytes_.push_back(value); }
  void Bytes(std::string_view text);
  void Fill(size_t n, uint8_t value);
  // A 16-bit framing number: little-endian when OrderFlag is set, else big-endian.
  void Count(uint16_t value);
  // A 32-bit framing number: big-endian when OrderFlag is set, else little-endian.
  void Long(uint32_t value);
  // Numbers inside tables: big-endian when OrderFlag is set, else little-endian.
  static void Table16(std::vector<uint8_t>& table, uint16_t value, bool bigEndian);
  static void Table32(std::vector<uint8_t>& table, uint32_t value, bool bigEndian);

  // A blob holding the bytes: compressed unless the writer stores, or the
  // block cannot travel compressed. Blob lengths are 16-bit: false when the
  // stored bytes would not fit one.
  bool Blob(const std::vector<uint8_t>& content);
  // A blob tag that is neither compressed nor stored: the blob ends after it.
  void EmptyBlob() { Byte(0x00); }

  // A directory header (any directory tag, or the 0xD1 of a field table) with
  // count offsets to be patched; the second count is written as given.
  struct Directory {
    uint32_t position;
    size_t firstOffset;  // index of its first offset in the body
  };
  Directory BeginDirectory(uint8_t tag, uint16_t count, uint16_t secondCount);
  // Offset entry i of the directory names the record that starts here (or
  // at the target); offsets count from the directory's tag.
  void PointHere(const Directory& directory, uint16_t entry) { PointAt(directory, entry, position()); }
  void PointAt(const Directory& directory, uint16_t entry, uint32_t target);

  const DataFlags& flags() const { return flags_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }
  size_t size() const { return bytes_.size(); }

 private:
  DataFlags flags_;
  bool stored_;
  std::vector<uint8_t> bytes_;
};

}  // namespace lx
