#include "stdcall_call.h"

namespace lx::test {

StdcallResult CallStdcall4(const void* function, const void* const arguments[4],
                           uint32_t stackOffset) {
  uint32_t returned = 0;
  uint32_t left = 0;
  uint32_t offset = stackOffset;
  // esi keeps the stack pointer to restore, edi the one before the pushes;
  // both are preserved by the callee, as is ebx (the arguments).
  asm volatile(
      "movl %%esp, %%esi\n\t"
      "subl %%ecx, %%esp\n\t"
      "movl %%esp, %%edi\n\t"
      "pushl 12(%%ebx)\n\t"
      "pushl 8(%%ebx)\n\t"
      "pushl 4(%%ebx)\n\t"
      "pushl (%%ebx)\n\t"
      "call *%%eax\n\t"
      "subl %%esp, %%edi\n\t"
      "movl %%esi, %%esp\n\t"
      : "=a"(returned), "=&D"(left), "+c"(offset)
      : "0"(reinterpret_cast<uintptr_t>(function)), "b"(arguments)
      : "edx", "esi", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6",
        "xmm7");
  return {static_cast<uint16_t>(returned & 0xFFFF), static_cast<int32_t>(left)};
}

}  // namespace lx::test
