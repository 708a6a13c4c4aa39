// Where the bundled reference form-writing library is, found from the lximport
// executable's own folder: beside it (the build tree, where the build copies
// it there), or where an installation puts it relative to the executable. No
// absolute path is compiled in, so an installed tree can be moved.
#pragma once

#include <string>

namespace lx::cli {

// The library's absolute path, or empty when it is in neither place.
std::string ReferenceHostPath();

// What a command says when ReferenceHostPath() finds nothing.
std::string MissingReferenceHostLine();

}  // namespace lx::cli
