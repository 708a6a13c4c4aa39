// The tool's platform layer: the only code of the tool that knows one
// operating system from another. Each service has one header and a source
// per system (_posix.cpp, _windows.cpp), with what both share in a .cpp of
// its own; the folders above see none of the system's own headers.
//
// This header: a stream of bytes the tool reads or writes whole, as a
// descriptor on POSIX and a handle on Windows: the pipes to and from a
// worker, the standard input and output, a password file.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace lx::cli {

// What a wait read ahead of a Waitable stream's reads, where the system
// cannot wait for a pipe without reading it (Windows); none elsewhere.
struct PipeReadAhead;

class ByteStream {
 public:
  // The system's own number for it: a descriptor, or a handle's value.
  using Native = intptr_t;
  static constexpr Native kNone = -1;

  ByteStream() = default;
  // Borrows native: closing stays with whoever opened it.
  static ByteStream Borrowed(Native native) { return ByteStream(native, false); }
  // Takes native: closed with this stream.
  static ByteStream Owned(Native native) { return ByteStream(native, true); }
  // Takes the reading end of a pipe that WaitReadable may wait on. On
  // Windows it must be a handle opened for overlapped reads: a wait reads
  // ahead into the stream, and its reads hand out those bytes first. An
  // invalid stream when the system cannot give it what a wait needs.
  static ByteStream Waitable(Native native);
  static ByteStream StandardInput();
  // A file opened for reading, or an invalid stream with the reason in error.
  static ByteStream OpenForReading(const std::string& path, std::string& error);

  ByteStream(ByteStream&& other) noexcept
      : native_(std::exchange(other.native_, kNone)),
        owned_(other.owned_),
        ahead_(std::exchange(other.ahead_, nullptr)) {}
  ByteStream& operator=(ByteStream&& other) noexcept;
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;
  ~ByteStream() { Close(); }

  bool valid() const { return native_ != kNone; }
  Native native() const { return native_; }
  void Close();

  // Up to size bytes: how many were read, 0 at the end, -1 on an error (with
  // its reason in error). Interrupted reads are retried.
  ptrdiff_t ReadSome(void* data, size_t size, std::string& error) const;
  // Exactly size bytes, or false at the end or on an error.
  bool ReadExactly(void* data, size_t size) const;
  // Every byte, or false on an error.
  bool WriteAll(const void* data, size_t size) const;

 private:
  ByteStream(Native native, bool owned) : native_(native), owned_(owned) {}
  Native native_ = kNone;
  bool owned_ = false;
  PipeReadAhead* ahead_ = nullptr;  // owned

  friend bool WaitReadable(std::span<const ByteStream* const> streams, std::chrono::milliseconds timeout,
                           std::vector<bool>& ready);
};

// Waits up to timeout until one of these Waitable streams has bytes to read
// or has come to its end (its writer closed it, by ending or dying), and
// marks those in ready. False when none did in time. The streams are one
// thread's: on Windows their reads ahead complete in the thread that waits.
bool WaitReadable(std::span<const ByteStream* const> streams, std::chrono::milliseconds timeout,
                  std::vector<bool>& ready);

}  // namespace lx::cli
