#include "review_place.h"

#include <filesystem>
#include <string_view>

#include "files.h"
#include "paths.h"
#include "review_html.h"

namespace lx::cli {
namespace {

// Enough of a page to hold its head, whose style is inline, and the
// worklist's first tag (the sample's lies within its first 40 KB).
constexpr size_t kPageHeadBytes = 1024 * 1024;

// Whether the file there is nothing, or this return's own review page.
bool FreeFor(const std::string& page, const std::string& absoluteReturnPath) {
  if (!EntryExists(page)) return true;
  if (LookAt(page).kind != FileKind::kRegular) return false;
  OpenFile file;
  std::string reason;
  if (!file.Open(page, OpenFile::Mode::kRead, reason)) return false;
  std::string head(kPageHeadBytes, '\0');
  size_t filled = 0;
  while (filled < head.size()) {
    const ptrdiff_t got = file.Read(head.data() + filled, head.size() - filled, reason);
    if (got < 0) return false;
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  head.resize(filled);
  return IsReviewPageOf(head, absoluteReturnPath);
}

}  // namespace

std::string ReviewPageName(const std::string& absoluteReturnPath) {
  const std::filesystem::path path = FileSystemPath(absoluteReturnPath);
  const std::string stem = PathText(path.stem());
  const std::string folder = PathText(path.parent_path().filename());
  return folder.empty() ? stem : folder + " - " + stem;
}

std::string ReviewPagePlace(const std::string& folder, const std::string& absoluteReturnPath,
                            std::string& reason) {
  const std::string name = ReviewPageName(absoluteReturnPath);
  const std::filesystem::path base = FileSystemPath(folder);
  for (int number = 1; number <= kReviewNameTries; ++number) {
    const std::string file = number == 1 ? name + ".html" : name + " (" + std::to_string(number) + ").html";
    const std::string page = PathText(base / FileSystemPath(file));
    if (FreeFor(page, absoluteReturnPath)) return page;
  }
  reason = "every name of " + name + ".html to " + name + " (" + std::to_string(kReviewNameTries) +
           ").html in " + folder + " is taken by another file";
  return {};
}

}  // namespace lx::cli
