// An anonymous in-memory file holding one fuzz input, named by a path the C
// runtime can open (for what reads files by name) and open as a descriptor
// (for what reads a stream), closed when the input is done.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace lx::fuzz {

class MemoryFile {
 public:
  MemoryFile(const uint8_t* data, std::size_t size) {
    fd_ = memfd_create("lx-fuzz-input", 0);
    if (fd_ < 0) return;
    std::size_t written = 0;
    while (written < size) {
      const ssize_t n = write(fd_, data + written, size - written);
      if (n <= 0) return;
      written += static_cast<std::size_t>(n);
    }
    if (lseek(fd_, 0, SEEK_SET) != 0) return;
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~MemoryFile() {
    if (fd_ >= 0) close(fd_);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  bool ok() const { return !path_.empty(); }
  const char* path() const { return path_.c_str(); }
  // Positioned at the start of the input.
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace lx::fuzz
