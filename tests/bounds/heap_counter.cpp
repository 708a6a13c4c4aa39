/*
 * Replaces the plain, array and nothrow forms of the global operator new and delete, so that their
 * blocks pass through Take and Give. Those two keep the live total and its peak, which the
 * functions declared in the header read and reset.
 */
#include "heap_counter.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace lx::bounds {
namespace {

// Each block carries its size in a header this large, which keeps the block
// aligned for any fundamental type.
constexpr std::size_t kHeader = alignof(std::max_align_t);

std::size_t live = 0;
std::size_t peak = 0;

// Refuses a size to which adding the header would wrap around. The size goes at the block's start
// and the caller gets the address just past the header; counts leave the header out.
void* Take(std::size_t size) {
  if (size > SIZE_MAX - kHeader) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (block == nullptr) return nullptr;
  *reinterpret_cast<std::size_t*>(block) = size;
  live += size;
  if (live > peak) peak = live;
  return block + kHeader;
}

// Steps back over the header to find the size to subtract, so p must come from Take.
void Give(void* p) {
  if (p == nullptr) return;
  auto* block = static_cast<unsigned char*>(p) - kHeader;
  live -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}

}  // namespace

std::size_t HeapLive() { return live; }
std::size_t HeapPeak() { return peak; }
void ResetHeapPeak() { peak = live; }

}  // namespace lx::bounds

void* operator new(std::size_t size) {
  void* p = lx::bounds::Take(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return lx::bounds::Take(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return lx::bounds::Take(size);
}
void operator delete(void* p) noexcept { lx::bounds::Give(p); }
void operator delete[](void* p) noexcept { lx::bounds::Give(p); }
void operator delete(void* p, std::size_t) noexcept { lx::bounds::Give(p); }
void operator delete[](void* p, std::size_t) noexcept { lx::bounds::Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { lx::bounds::Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { lx::bounds::Give(p); }
