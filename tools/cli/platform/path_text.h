// What both systems' paths share as text: the parts after a root put back
// together in one spelling.
#pragma once

#include <string>
#include <string_view>

namespace lx::cli {

// root followed by the parts of rest ("/" between them, empty and "." parts
// dropped); "." when both are empty.
std::string JoinedParts(std::string_view root, std::string_view rest);

}  // namespace lx::cli
