// One whole conversion, step by step as the exported entry point makes it,
// with the trace hook of the caller's choice (the exported function passes the
// silent one; the CLI may pass one that prints).
//
// The result is one of the codes of entry/result_codes.h. Nothing is thrown:
// an exception escaping any step (e.g. from the trace hook) ends the call
// with LX_RESULT_BAD_RETURN after the same cleanup as a failing step, so the
// library is unloaded and lxClose follows a successful lxOpen on every path.
#pragma once

#include <cstdint>

#include "base/trace.h"
#include "convert/provenance.h"
#include "target/target_api.h"

namespace lx {

// The observer, when given, is told where every value went and where the
// schedule stopped, from the same run that writes the output (a tool's own
// conversion); the exported function passes none.
uint16_t ConvertReturn(const char* returnPath, const char* outputPath, const char* password,
                       const char* hostLibraryPath, TraceHook& trace,
                       ProvenanceObserver* observer = nullptr) noexcept;

// The same steps over host functions the caller has bound already (a tool's
// in-memory host), from the opening of the return on, with an optional
// provenance observer.
uint16_t ConvertReturnWithHost(const char* returnPath, const char* outputPath, const char* password,
                               const TargetApi& host, TraceHook& trace,
                               ProvenanceObserver* observer) noexcept;

}  // namespace lx
