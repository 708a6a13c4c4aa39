/*
 * Stub functions that ignore their arguments and return 1, gathered in one constant table that
 * MemoryHost hands out by reference; they keep no state between calls.
 */
#include "memory_host.h"

#include <cstdint>

namespace lx::cli {
namespace {

extern "C" {
int32_t MemoryOpen(const char*) { return 1; }
int32_t MemoryClose() { return 1; }
int32_t MemoryBeginForm(int32_t, int32_t) { return 1; }
int32_t MemoryBeginChildForm(int32_t, int32_t, int32_t) { return 1; }
int32_t MemoryEndForm() { return 1; }
int32_t MemoryWriteNum(double, int32_t, int32_t) { return 1; }
int32_t MemoryWriteStr(const char*, int32_t, int32_t) { return 1; }
}

}  // namespace

const TargetApi& MemoryHost() {
  // Filled by position, so the order must follow TargetApi's members.
  static constexpr TargetApi kHost{MemoryOpen,    MemoryClose,    MemoryBeginForm, MemoryBeginChildForm,
                                   MemoryEndForm, MemoryWriteNum, MemoryWriteStr};
  return kHost;
}

}  // namespace lx::cli
