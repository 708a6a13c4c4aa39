/*
 * Lays out rows of strings as aligned columns. The constructor fixes the column count and
 * alignments, and Add fits each row to that count. Print measures all cells before writing, since
 * a late row can widen a column.
 */
#include "text_table.h"

#include <algorithm>
#include <utility>

#include "printed_text.h"

namespace lx::cli {
namespace {

// Display width: UTF-8 continuation bytes take no column.
size_t Width(const std::string& text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

TextTable::TextTable(std::vector<std::string> headings) : headings_(std::move(headings)) {
  for (std::string& heading : headings_) {
    const bool right = !heading.empty() && heading.back() == '>';
    if (right) heading.pop_back();
    right_.push_back(right);
  }
}

void TextTable::Add(std::vector<std::string> cells) {
  // Short rows gain empty cells and long ones lose the excess, so Print can index widths and
  // right_ by any cell's position.
  cells.resize(headings_.size());
  rows_.push_back(std::move(cells));
}

void TextTable::Print(std::FILE* out, int indent) const {
  std::vector<size_t> widths;
  for (const std::string& heading : headings_) widths.push_back(Width(heading));
  for (const auto& row : rows_) {
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Width(row[c]));
  }
  const auto line = [&](const std::vector<std::string>& cells) {
    std::string text(static_cast<size_t>(indent), ' ');
    for (size_t c = 0; c < cells.size(); ++c) {
      // The width is the column's maximum, so this cannot wrap below zero: "abc" in a column of 5
      // gets 2 spaces.
      const std::string pad(widths[c] - Width(cells[c]), ' ');
      if (c > 0) text += "  ";
      text += right_[c] ? pad + cells[c] : cells[c] + (c + 1 < cells.size() ? pad : "");
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Qualified because the member Print hides the free function.
    lx::cli::Print(out, "%s\n", text.c_str());
  };
  bool headed = false;
  for (const std::string& heading : headings_) headed = headed || !heading.empty();
  if (headed) line(headings_);
  for (const auto& row : rows_) line(row);
}

}  // namespace lx::cli
