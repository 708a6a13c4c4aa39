/*
 * The POSIX side of ByteStream, on plain descriptors with read, write and poll. Since poll can
 * wait on a pipe without reading it, ahead_ stays null here and Close and ReadSome ignore it.
 */
#include "byte_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lx::cli {

ByteStream ByteStream::StandardInput() { return Borrowed(STDIN_FILENO); }

ByteStream ByteStream::Waitable(Native native) { return Owned(native); }

ByteStream ByteStream::OpenForReading(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = std::strerror(errno);
    return ByteStream();
  }
  return Owned(fd);
}

void ByteStream::Close() {
  // A borrowed descriptor is only forgotten, and kNone makes a second Close, such as the
  // destructor's, do nothing.
  if (native_ != kNone && owned_) ::close(static_cast<int>(native_));
  native_ = kNone;
}

ptrdiff_t ByteStream::ReadSome(void* data, size_t size, std::string& error) const {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(native_), data, size);
    // May be fewer bytes than asked for; 0 is the end of the stream, and callers needing an exact
    // count use ReadExactly.
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    error = std::strerror(errno);
    return -1;
  }
}

bool ByteStream::WriteAll(const void* data, size_t size) const {
  const auto* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(static_cast<int>(native_), at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A pipe may take only part: if 4096 of 10000 bytes go out, the loop continues with the
    // remaining 5904.
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WaitReadable(std::span<const ByteStream* const> streams, std::chrono::milliseconds timeout,
                  std::vector<bool>& ready) {
  ready.assign(streams.size(), false);
  std::vector<pollfd> polled;
  polled.reserve(streams.size());
  for (const ByteStream* stream : streams) polled.push_back({static_cast<int>(stream->native()), POLLIN, 0});
  const int count = ::poll(polled.data(), polled.size(), static_cast<int>(timeout.count()));
  // On a timeout or a failed poll, ready keeps its initial false for each stream.
  if (count <= 0) return false;
  // Tests for any event, not just POLLIN: a closed writer may show up as POLLHUP alone, and the
  // reader must wake to see the end.
  for (size_t i = 0; i < polled.size(); ++i) ready[i] = polled[i].revents != 0;
  return true;
}

}  // namespace lx::cli
