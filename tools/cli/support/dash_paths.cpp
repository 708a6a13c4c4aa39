/*
 * Builds a CLI11 check that refuses the path "-" with the caller's reason; an empty result from
 * the lambda means accepted.
 */
#include "dash_paths.h"

namespace lx::cli {

CLI::Validator NotStandardStream(const std::string& why) {
  // The lambda holds its own copy of why, since the validator outlives this call.
  return CLI::Validator(
      [why](std::string& path) -> std::string {
        if (path != kStandardStream) return {};
        return "- (the standard stream) cannot be used here: " + why +
               " (a file named - is given as ./-)";
      },
      "", "NotStandardStream");
}

}  // namespace lx::cli
