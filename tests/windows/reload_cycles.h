// A host that loads a DLL for each piece of work and frees it afterwards, many
// times in one process: what a load takes must be given back by its free, or
// the process runs out of TLS indexes or memory after a few hundred cycles.
#pragma once

#include <cstdint>

namespace lx::test {

// Process-wide figures a leaking DLL moves.
struct ProcessFigures {
  uint32_t nextTlsIndex = 0;  // the index TlsAlloc hands out next
  uint64_t commitBytes = 0;   // the commit charge (PrivateUsage)
};

ProcessFigures ReadProcessFigures();

// One load, use and free of the DLL; false (after saying why on stderr) when
// any step failed.
using ReloadCycle = bool (*)(void* context, int cycle);

// Runs `cycles` cycles, reads the figures after the first ten and after the
// last, prints them, and returns the program's exit status: 0 when every
// cycle succeeded, the next TLS index is the same at both points and the
// commit charge grew by less than 1 MB.
int RunReloadCycles(const char* what, int cycles, ReloadCycle cycle, void* context);

}  // namespace lx::test
