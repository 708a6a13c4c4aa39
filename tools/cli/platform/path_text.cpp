/*
 * Walks rest from one "/" to the next and appends the parts it keeps to a copy of root.
 */
#include "path_text.h"

namespace lx::cli {

std::string JoinedParts(std::string_view root, std::string_view rest) {
  std::string joined(root);
  const size_t rootSize = joined.size();
  size_t at = 0;
  while (at <= rest.size()) {
    size_t end = rest.find('/', at);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view part = rest.substr(at, end - at);
    if (!part.empty() && part != ".") {
      // The root brings its own separator: "C:" with "x/y" gives "C:x/y".
      if (joined.size() > rootSize && joined.back() != '/') joined.push_back('/');
      joined.append(part);
    }
    at = end + 1;
  }
  return joined.empty() ? std::string(".") : joined;
}

}  // namespace lx::cli
