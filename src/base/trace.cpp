/*
 * Hands every caller the same do-nothing hook, built on first use.
 */
#include "base/trace.h"

namespace lx {

TraceHook& SilentTrace() {
  static TraceHook silent;
  return silent;
}

}  // namespace lx
