// Calling a 32-bit Windows __stdcall function of four pointer arguments the
// way a host compiled elsewhere does, and measuring the stack around it: a
// __stdcall callee removes its own 16 bytes of arguments, so the stack
// pointer after the call equals the one before the pushes. The stack can be
// offset first, as a host's 4-byte-aligned stack may be.
#pragma once

#include <cstdint>

namespace lx::test {

struct StdcallResult {
  uint16_t code = 0;         // the low 16 bits of the returned value
  int32_t stackLeft = 0;     // bytes left on the stack by the call: 0 for __stdcall
};

StdcallResult CallStdcall4(const void* function, const void* const arguments[4],
                           uint32_t stackOffset);

}  // namespace lx::test
