// A map of a well-formed return body (one our writer made): where its records
// start and end, and where its offsets, counts, lengths and blobs lie, so that
// the corpus can cut the body at record boundaries and damage each kind of
// field on purpose. Walks the record tree by the format's rules on its own,
// independently of the parser it is used to test.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/data_flags.h"

namespace lx::malformed {

// A 32-bit offset of a directory entry: the child lies at base + the offset.
struct OffsetField {
  uint32_t at = 0;
  uint32_t base = 0;
  // Starts of the records that enclose the child, outermost first; the last
  // is the record that holds the directory.
  std::vector<uint32_t> enclosing;
};

// A count or a length: 1 or 2 bytes, in the byte order it is read with.
struct NumberField {
  uint32_t at = 0;
  uint8_t width = 2;
  bool littleEndian = false;
};

struct BlobSpan {
  uint32_t tagAt = 0;
  uint32_t dataBegin = 0;
  uint32_t dataEnd = 0;
  bool compressed = false;
};

struct BodyMap {
  DataFlags flags;                   // the flags the body was read with
  // Where records start and where their own fields end (their nested records
  // and children lie elsewhere): sorted, distinct, inside (0, size).
  std::vector<uint32_t> boundaries;
  std::vector<OffsetField> offsets;
  std::vector<NumberField> numbers;
  std::vector<BlobSpan> blobs;
  uint32_t records = 0;
};

// The map, or none when the body does not follow the format where the walk
// goes (then it is no base for the corpus).
std::optional<BodyMap> MapBody(std::span<const uint8_t> body, DataFlags flags);

}  // namespace lx::malformed
