// Columns of text for people: each column as wide as its widest cell, the
// cells of numeric columns aligned to the right.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace lx::cli {

class TextTable {
 public:
  // One heading per column; a heading ending in '>' marks a right-aligned
  // column (the '>' is not printed). With no heading text, no heading line.
  explicit TextTable(std::vector<std::string> headings);

  void Add(std::vector<std::string> cells);
  // Every row, indented by the given number of spaces.
  void Print(std::FILE* out, int indent) const;

 private:
  std::vector<std::string> headings_;
  std::vector<bool> right_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace lx::cli
