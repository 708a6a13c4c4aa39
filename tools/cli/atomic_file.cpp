/*
 * Replaces a file whole and reads a file whole. A write goes to a temporary file beside the
 * target, is flushed to disk and only then renamed over it, so the path shows either the former
 * content or the complete new one. A read takes the size from the open descriptor, refuses
 * anything but a regular file within the caller's cap, and then fills a buffer of that size.
 */
#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace lx::cli {
namespace {

std::string Reason() { return std::strerror(errno); }

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& error) {
  // mkstemp overwrites the X's in place, so it needs a writable, null-terminated buffer. Adding
  // the suffix to the full path keeps the temporary file in the target's folder, since rename
  // cannot cross file systems.
  std::vector<char> temp(path.begin(), path.end());
  constexpr std::string_view kSuffix = ".tmp-XXXXXX";
  temp.insert(temp.end(), kSuffix.begin(), kSuffix.end());
  temp.push_back('\0');
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = "cannot create a file next to " + path + ": " + Reason();
    return false;
  }
  // mkstemp makes the file readable by its owner only; outputs follow umask.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, static_cast<mode_t>(0666 & ~mask));
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  if (!ok) error = "cannot write " + path + ": " + Reason();
  // Flushed before the rename: otherwise a crash could leave the path naming a file whose data
  // never reached the disk.
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    error = "cannot write " + path + ": " + Reason();
  }
  // close may be the first to report a delayed write error. It runs after a failure too, to
  // release fd, and testing ok keeps the earlier message.
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = "cannot write " + path + ": " + Reason();
  }
  if (ok && std::rename(temp.data(), path.c_str()) != 0) {
    ok = false;
    error = "cannot replace " + path + ": " + Reason();
  }
  if (!ok) ::unlink(temp.data());
  return ok;
}

bool WriteFileAtomically(const std::string& path, std::string_view text, std::string& error) {
  return WriteFileAtomically(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
      error);
}

bool ReadWholeFile(const std::string& path, uint64_t maxBytes, std::string& bytes,
                   std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + path + ": " + Reason();
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "cannot read " + path + ": not a regular file";
    ::close(fd);
    return false;
  }
  if (static_cast<uint64_t>(info.st_size) > maxBytes) {
    error = "cannot read " + path + ": larger than " + std::to_string(maxBytes) + " bytes";
    ::close(fd);
    return false;
  }
  bytes.assign(static_cast<size_t>(info.st_size), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  // On this failure bytes keeps its full size, with zeros after the part that was read.
  if (got != bytes.size()) {
    error = "cannot read " + path + ": it changed while being read";
    return false;
  }
  return true;
}

}  // namespace lx::cli
