// POSIX: a block of at least one huge page is an anonymous mapping, its start
// aligned to a huge page and advised to be backed by them; smaller blocks come
// from the heap. Where the advice is not known or not taken, the mapping works
// with small pages as before.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

#include "platform/large_block.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace lx {

namespace {

// The size of a transparent huge page on x86 (a page-directory entry's); a
// smaller block could not hold one.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t PageSize() {
  const long size = sysconf(_SC_PAGESIZE);
  return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

// Under AddressSanitizer, the mapping's bytes past the block are marked
// unreadable, as the heap's red zones would be, and all of it readable again
// before it is given back.
void MarkUnreadable(uint8_t* from, std::size_t n) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_POISON_MEMORY_REGION(from, n);
#else
  static_cast<void>(from);
  static_cast<void>(n);
#endif
}

void MarkReadable(uint8_t* from, std::size_t n) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_UNPOISON_MEMORY_REGION(from, n);
#else
  static_cast<void>(from);
  static_cast<void>(n);
#endif
}

}  // namespace

bool LargeBlock::Allocate(std::size_t n) {
  Release();
  if (n == 0) return true;
  const std::size_t page = PageSize();
  if (n < kHugePage || n > SIZE_MAX - kHugePage - page) {
    bytes_ = new (std::nothrow) uint8_t[n];
    return bytes_ != nullptr;
  }
  // Maps a huge page more than needed, then gives back what lies before the
  // first huge-page boundary and after the block's last small page.
  const std::size_t length = (n + page - 1) / page * page;
  const std::size_t reserved = length + kHugePage;
  void* const mapping = mmap(nullptr, reserved, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return false;
  const auto start = reinterpret_cast<std::uintptr_t>(mapping);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
  if (aligned != start) munmap(mapping, aligned - start);
  const std::uintptr_t end = aligned + length;
  if (start + reserved != end) munmap(reinterpret_cast<void*>(end), start + reserved - end);
  bytes_ = reinterpret_cast<uint8_t*>(aligned);
  mapped_ = length;
  MarkUnreadable(bytes_ + n, length - n);
#ifdef MADV_HUGEPAGE
  // Only advice: a kernel without transparent huge pages refuses it, and the
  // block still works.
  madvise(bytes_, length, MADV_HUGEPAGE);
#endif
  return true;
}

void LargeBlock::Release() {
  if (mapped_ != 0) {
    MarkReadable(bytes_, mapped_);
    munmap(bytes_, mapped_);
  } else {
    delete[] bytes_;
  }
  bytes_ = nullptr;
  mapped_ = 0;
}

}  // namespace lx
