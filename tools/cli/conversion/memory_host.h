// The in-memory host: form-writing functions that accept every call and
// write nothing. A review converts through it when no output is wanted; what
// the conversion wrote is then known from its observer alone.
#pragma once

#include "target/target_api.h"

namespace lx::cli {

const TargetApi& MemoryHost();

// The output path the in-memory host is given; it writes nothing.
inline constexpr char kNoOutput[] = "(review)";

}  // namespace lx::cli
