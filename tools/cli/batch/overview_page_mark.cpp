/*
 * Decides whether an existing file may give way to a new overview page. ForeignPageProblem reads
 * only the file's two ends, and WrittenByLximport accepts them on either the generator mark or the
 * older fixed frame. Any failure to open or read is reported as a problem, so a file in doubt is
 * kept.
 */
#include "overview_page_mark.h"

#include <algorithm>
#include <cstdint>

#include "files.h"

namespace lx::cli {
namespace {

constexpr std::string_view kDoctype = "<!DOCTYPE html>\n";
constexpr std::string_view kMarkStart = "<meta name=\"generator\" content=\"lximport ";

// The frame of a 4.0.0 page: what every one opened with, up to the script's
// hash; what its head held after it; and what it closed with.
constexpr std::string_view kFrameStart =
    "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
    "script-src 'sha256-";
constexpr std::string_view kFrameTitle = "<title>Migration overview</title>\n<style>";
constexpr std::string_view kFrameBody =
    "</style>\n</head>\n<body>\n<main>\n<header>\n<p class=\"kicker\">Migration overview</p>\n<h1>";
constexpr std::string_view kFrameEnd = "</script>\n</body>\n</html>\n";
// The frame's end is 26 bytes and the tail read is 64; a longer end could never match.
static_assert(kFrameEnd.size() <= kPageTailBytes);

bool Marked(std::string_view head) {
  if (!head.starts_with(kDoctype)) return false;
  // Only the head counts, so a page that merely quotes the mark in its body does not pass. Without
  // a closing tag in view, find gives npos and all of the start is searched.
  const std::string_view inHead = head.substr(0, head.find("</head>"));
  return inHead.find(kMarkStart) != std::string_view::npos;
}

bool FrameOf400(std::string_view head, std::string_view tail) {
  if (!head.starts_with(kFrameStart) || !tail.ends_with(kFrameEnd)) return false;
  // The pieces must come in this order, but what lies between them, such as the hash and the
  // style, may differ.
  const size_t title = head.find(kFrameTitle, kFrameStart.size());
  return title != std::string_view::npos && head.find(kFrameBody, title) != std::string_view::npos;
}

}  // namespace

bool WrittenByLximport(std::string_view head, std::string_view tail) {
  return Marked(head) || FrameOf400(head, tail);
}

std::optional<std::string> ForeignPageProblem(const std::string& path) {
  if (LookAt(path).kind != FileKind::kRegular) return std::nullopt;
  const auto unread = [&path](const std::string& reason) {
    return path + " cannot be read to tell whether lximport wrote it: " + reason;
  };
  OpenFile page;
  std::string reason;
  if (!page.Open(path, OpenFile::Mode::kRead, reason)) return unread(reason);
  // Asked of the open file, since the path may have come to name something else after LookAt.
  const std::optional<uint64_t> size = page.RegularSize();
  if (!size) return unread("not a regular file");
  if (*size == 0) return std::nullopt;  // nothing to lose
  std::string head(static_cast<size_t>(std::min<uint64_t>(*size, kPageHeadBytes)), '\0');
  std::string tail(static_cast<size_t>(std::min<uint64_t>(*size, kPageTailBytes)), '\0');
  // The two ends may overlap: a file of 100 bytes gives a head of 100 and a tail of 64 from offset
  // 36. The tail is never longer than the file, so the offset cannot wrap.
  if (!page.ReadAt(head.data(), head.size(), 0, reason) ||
      !page.ReadAt(tail.data(), tail.size(), *size - tail.size(), reason)) {
    return unread(reason);
  }
  if (WrittenByLximport(head, tail)) return std::nullopt;
  return path + " is a file that lximport did not write, and an overview page would replace it";
}

}  // namespace lx::cli
