#include "stack_thread.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#include <sys/mman.h>
#endif

#include <cstring>

namespace lx::bounds {
namespace {

// The pattern the stack is painted with; a byte that no longer holds it was
// written by the thread.
constexpr unsigned char kPaint = 0xA5;

// Bytes below the lowest byte that no longer holds the paint.
std::size_t Untouched(const unsigned char* low, std::size_t size) {
  std::size_t n = 0;
  while (n < size && low[n] == kPaint) ++n;
  return n;
}

#if defined(_WIN32)

// Bytes kept clear below the trampoline's own frame while painting.
constexpr std::size_t kPaintMargin = 1024;

struct WindowsRun {
  const std::function<void()>* work;
  std::size_t reserved;
  std::optional<std::size_t> used;
};

// The committed, writable run of pages that holds `here`: from its lowest
// byte up to the top of the stack. Empty when it cannot be found.
struct StackPages {
  unsigned char* low = nullptr;
  std::size_t size = 0;
};

StackPages PagesAround(const unsigned char* here) {
  MEMORY_BASIC_INFORMATION page;
  if (VirtualQuery(here, &page, sizeof page) != sizeof page) return {};
  // Regions start at the reservation's base; walk them up to the one with `here`.
  auto* at = static_cast<unsigned char*>(page.AllocationBase);
  MEMORY_BASIC_INFORMATION region;
  while (VirtualQuery(at, &region, sizeof region) == sizeof region) {
    auto* low = static_cast<unsigned char*>(region.BaseAddress);
    if (here >= low && here < low + region.RegionSize) {
      if (region.State != MEM_COMMIT || region.Protect != PAGE_READWRITE) return {};
      return {low, region.RegionSize};
    }
    at = low + region.RegionSize;
  }
  return {};
}

// Windows commits a thread's stack as it grows, and its pages below the
// committed part cannot be painted; Wine commits the whole reservation at
// once. The stack is painted, and measured, only where it is committed.
DWORD WINAPI Trampoline(LPVOID parameter) {
  auto& run = *static_cast<WindowsRun*>(parameter);
  unsigned char here = 0;
  const StackPages pages = PagesAround(&here);
  const std::size_t below = pages.low != nullptr ? static_cast<std::size_t>(&here - pages.low) : 0;
  const bool paint = below > kPaintMargin && below >= run.reserved / 2;
  if (paint) std::memset(pages.low, kPaint, below - kPaintMargin);
  (*run.work)();
  if (paint) run.used = pages.size - Untouched(pages.low, below - kPaintMargin);
  return 0;
}

#else

void* Trampoline(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return nullptr;
}

#endif

}  // namespace

StackRun RunOnStack(std::size_t stackBytes, const std::function<void()>& work) {
  StackRun run;
#if defined(_WIN32)
  // Reserve exactly stackBytes; a run past it is a stack overflow, which ends
  // the test program as it would end the host.
  WindowsRun windows{&work, stackBytes, std::nullopt};
  HANDLE thread = CreateThread(nullptr, stackBytes, Trampoline, &windows,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) return run;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  run.ran = true;
  run.stackUsed = windows.used;
#else
  void* stack = mmap(nullptr, stackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (stack == MAP_FAILED) return run;
  std::memset(stack, kPaint, stackBytes);
  pthread_attr_t attr;
  pthread_t thread;
  bool made = pthread_attr_init(&attr) == 0;
  made = made && pthread_attr_setstack(&attr, stack, stackBytes) == 0;
  made = made && pthread_create(&thread, &attr, Trampoline,
                                const_cast<std::function<void()>*>(&work)) == 0;
  pthread_attr_destroy(&attr);
  if (made) {
    pthread_join(thread, nullptr);
    // The stack grows down: the lowest written byte marks the peak.
    run.ran = true;
    run.stackUsed = stackBytes - Untouched(static_cast<const unsigned char*>(stack), stackBytes);
  }
  munmap(stack, stackBytes);
#endif
  return run;
}

}  // namespace lx::bounds
