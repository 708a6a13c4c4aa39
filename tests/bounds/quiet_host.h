// A host that accepts every call and keeps nothing, so that what the bounds
// measure is the conversion's own stack and heap.
#pragma once

#include "target/target_api.h"

namespace lx::bounds {

FormFunctions QuietHost();

}  // namespace lx::bounds
