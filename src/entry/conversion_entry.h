// One whole conversion, step by step as the exported entry point makes it,
// with the trace hook of the caller's choice (the exported function passes the
// silent one; the CLI may pass one that prints).
#pragma once

#include <cstdint>

#include "base/trace.h"

namespace lx {

uint16_t ConvertReturn(const char* returnPath, const char* outputPath, const char* password,
                       const char* hostLibraryPath, TraceHook& trace);

}  // namespace lx
