// Generated returns for the benchmarks: a realistic mix of forms, written by
// our own writer. Half of every return is one repeated code (wage statements:
// 50,000 of them in a return of 100,000 forms); the rest are business
// schedules with their assets, home offices with theirs, rental and employee
// expense forms, interest and dividend statements, the main return, and forms
// that no converter reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writer/return_description.h"

namespace lx::bench {

ReturnDescription GeneratedReturn(uint32_t forms, DataFlags flags = {});

// A return whose bytes are nearly all text pools, at least `poolBytes` of them:
// wage statements, each with its fields and long memo texts filling a pool
// close to the largest one can be. Written with stored tables, its conversion
// costs little beyond reading and decrypting the file.
ReturnDescription StoredPoolsReturn(uint32_t poolBytes);
inline constexpr uint32_t kStoredPoolBytes = 32u << 20;

// The whole return file (container around the body), unprotected.
std::vector<uint8_t> GeneratedFile(const ReturnDescription& description,
                                   const BodyWriteOptions& options = {});

// Writes the bytes to the path; false when it cannot.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// The tables of every form of the return, as the decoder holds them after
// parsing: value tables, text pools and name tables, each a block.
struct TableBlocks {
  std::vector<std::vector<uint8_t>> values;
  std::vector<std::vector<uint8_t>> texts;
  std::vector<std::vector<uint8_t>> names;
};
TableBlocks DecodedTables(const ReturnDescription& description);

}  // namespace lx::bench
