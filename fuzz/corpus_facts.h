// What the seed generator and the fuzz targets agree on.
#pragma once

#include <string_view>

namespace lx::fuzz {

// The password of every protected seed file: a fuzz fixture, not a secret.
inline constexpr std::string_view kSeedPassword = "fuzz-seed-password";

}  // namespace lx::fuzz
