// The output return as one JSON document (the format is described in the
// README): byte for byte the same on every platform, numbers in their
// shortest exact form and texts in UTF-8.
#pragma once

#include <string>

#include "output_return.h"

namespace lxform {

// May throw std::bad_alloc.
std::string ReturnJson(const OutputReturn& output);

}  // namespace lxform
