// A small tag scanner for the review page of the review fuzz target: it
// reads the page as a browser would tokenize it, within the little HTML the
// page writer emits, and refuses anything else. Elements and attributes must
// be the writer's own, on the elements it puts them on; every attribute
// value is double-quoted; every `&` starts a character reference of the
// escaper's; text holds no raw `"`; elements nest and close; the style and
// the script are the page's own, and the printed header's CSS string holds
// only escapes and plain characters.
//
// What the scan gives is the page's tokens with their references decoded,
// so that two pages can be compared for what a reader sees and what the
// markup is, whatever escapes they use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lx::fuzz {

struct PageToken {
  enum class Kind { kOpen, kClose, kText } kind;
  std::string name;  // element, for kOpen and kClose; the decoded text for kText
  std::vector<std::pair<std::string, std::string>> attributes;  // decoded values
};

// The tokens of the page, or false with what in it is not the writer's.
bool ScanPage(std::string_view page, std::vector<PageToken>& tokens, std::string& why);

}  // namespace lx::fuzz
