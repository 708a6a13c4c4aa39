// The test program's own operator new and delete, counting the bytes live on
// the heap and the peak since the last reset. Single-threaded use only.
#pragma once

#include <cstddef>

namespace lx::bounds {

std::size_t HeapLive();
std::size_t HeapPeak();
// The peak starts again from the bytes live now.
void ResetHeapPeak();

}  // namespace lx::bounds
