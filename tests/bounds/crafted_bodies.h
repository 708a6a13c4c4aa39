// Bodies made byte by byte for the resource bounds, with the plain byte
// orders (OrderFlag, LayoutFlag and SwappedMagicFlag clear): a head that passes
// the check, and behind it the record shapes that push the parser's stack and
// the store's memory to their limits.
#pragma once

#include <cstdint>
#include <vector>

namespace lx::bounds {

// A chain of `levels` records below the top directory, each the only child of
// the one before, cycling through every record kind that nests (directory,
// form, described wrapper, form body, field table directory, field table),
// ended by a filler record.
std::vector<uint8_t> NestedChainBody(uint32_t levels);

// One form whose field table directory holds `tables` field tables of their
// own, each of the largest name table a block holds carried by the shortest
// stream that expands to it: the most table bytes a tree of records can
// carry per byte of body.
std::vector<uint8_t> SmallestTablesBody(uint32_t tables);

// The same, but every entry of the directory names one and the same field
// table, which the parser then expands once per entry.
std::vector<uint8_t> SharedTableBody(uint32_t entries);

}  // namespace lx::bounds
