// Expectation helpers shared by the conversion tests: the junction form that
// closes every conversion's first part, and joining groups of expected calls.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "support/recording_host.h"

namespace lx::test {

using Lines = std::vector<std::string>;

// The junction's target form, begun and ended in every conversion.
inline Lines Junction() { return {Begin(152), End()}; }

inline Lines Concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace lx::test
