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

AtomicFileWriter::~AtomicFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool AtomicFileWriter::Open(const std::string& path, std::string& error) {
  path_ = path;
  std::vector<char> temp(path.begin(), path.end());
  constexpr std::string_view kSuffix = ".tmp-XXXXXX";
  temp.insert(temp.end(), kSuffix.begin(), kSuffix.end());
  temp.push_back('\0');
  fd_ = ::mkstemp(temp.data());
  if (fd_ < 0) {
    error = "cannot create a file next to " + path + ": " + Reason();
    return false;
  }
  temp_ = temp.data();
  // mkstemp makes the file readable by its owner only; outputs follow umask.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, static_cast<mode_t>(0666 & ~mask));
  return true;
}

bool AtomicFileWriter::Append(std::string_view bytes, std::string& error) {
  if (WriteAll(fd_, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return true;
  error = "cannot write " + path_ + ": " + Reason();
  return false;
}

bool AtomicFileWriter::Commit(std::string& error) {
  bool ok = ::fsync(fd_) == 0;
  if (!ok) error = "cannot write " + path_ + ": " + Reason();
  if (::close(fd_) != 0 && ok) {
    ok = false;
    error = "cannot write " + path_ + ": " + Reason();
  }
  fd_ = -1;
  if (ok && std::rename(temp_.c_str(), path_.c_str()) != 0) {
    ok = false;
    error = "cannot replace " + path_ + ": " + Reason();
  }
  if (ok) temp_.clear();
  return ok;
}

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& error) {
  AtomicFileWriter writer;
  return writer.Open(path, error) &&
         writer.Append({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, error) &&
         writer.Commit(error);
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
  if (got != bytes.size()) {
    error = "cannot read " + path + ": it changed while being read";
    return false;
  }
  return true;
}

}  // namespace lx::cli
