// How an overview page says that lximport wrote it, so that a batch or
// `lximport overview` replaces its own earlier page and never a page or a
// file of the user's that happens to have the same name. Pages carry a
// generator mark in their head; the pages of 4.0.0, which had none, are
// known by the fixed frame they open and close with.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lx::cli {

// How much of a page's start and end WrittenByLximport needs to see.
inline constexpr size_t kPageHeadBytes = 16 * 1024;
inline constexpr size_t kPageTailBytes = 64;

// Whether a page with this start (its first kPageHeadBytes, or all of it)
// and end (its last kPageTailBytes) is an overview lximport wrote.
bool WrittenByLximport(std::string_view head, std::string_view tail);

// Why the existing file at path may not be replaced by an overview page:
// lximport did not write it, or it cannot be read to tell. None when there
// is nothing there, an empty file, or a regular file lximport wrote; what is
// not a regular file is left to the check of every output.
std::optional<std::string> ForeignPageProblem(const std::string& path);

}  // namespace lx::cli
