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

// The whole return file (container around the body), unprotected.
std::vector<uint8_t> GeneratedFile(const ReturnDescription& description);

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
