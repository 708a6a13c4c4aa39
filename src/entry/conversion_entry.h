// One whole conversion, step by step as the exported entry point makes it,
// with the trace hook of the caller's choice (the exported function passes the
// silent one; the CLI may pass one that prints).
//
// The result is one of the codes of entry/result_codes.h. Nothing is thrown:
// an exception escaping any step (e.g. from the trace hook) ends the call
// with LX_RESULT_BAD_RETURN after the same cleanup as a failing step, so the
// library is unloaded and lxClose follows a successful lxOpen on every path.
//
// The paths are FileNames: the exported function passes its 8-bit texts
// (opened with fopen and LoadLibraryA on Windows, as ever); the tool passes
// its paths' own c_str(), which on Windows are UTF-16 and are opened with the
// wide functions, the host library made absolute and loaded with its folder
// searched for its own DLLs. The output path reaches the host's 8-bit lxOpen
// in the ANSI code page; one with a character the code page lacks is refused
// as the host would refuse it, before lxOpen.
#pragma once

#include <cstdint>

#include "base/trace.h"
#include "convert/provenance.h"
#include "platform/file_name.h"
#include "target/target_api.h"

namespace lx {

// The observer, when given, is told where every value went and where the
// schedule stopped, from the same run that writes the output (a tool's own
// conversion); the exported function passes none.
uint16_t ConvertReturn(FileName returnPath, FileName outputPath, const char* password,
                       FileName hostLibraryPath, TraceHook& trace,
                       ProvenanceObserver* observer = nullptr) noexcept;

// The same steps over host functions the caller has bound already (a tool's
// in-memory host), from the opening of the return on, with an optional
// provenance observer.
uint16_t ConvertReturnWithHost(FileName returnPath, FileName outputPath, const char* password,
                               const TargetApi& host, TraceHook& trace,
                               ProvenanceObserver* observer) noexcept;

}  // namespace lx
