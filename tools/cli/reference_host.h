// Where the bundled reference form-writing library is: next to the lximport
// executable when installed together, or where the build made it.
#pragma once

#include <string>

namespace lx::cli {

// The library's path, or empty when it is in neither place.
std::string ReferenceHostPath();

}  // namespace lx::cli
