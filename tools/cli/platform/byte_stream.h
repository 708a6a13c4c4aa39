// The tool's platform layer: the only code of the tool that knows one
// operating system from another. Each service has one header and a source
// per system (_posix.cpp, _windows.cpp), with what both share in a .cpp of
// its own; the folders above see none of the system's own headers.
//
// This header: a stream of bytes the tool reads or writes whole, as a
// descriptor on POSIX and a handle on Windows: the pipes to and from a
// worker, the standard input and output, a password file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lx::cli {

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
  static ByteStream StandardInput();
  // A file opened for reading, or an invalid stream with the reason in error.
  static ByteStream OpenForReading(const std::string& path, std::string& error);

  ByteStream(ByteStream&& other) noexcept : native_(other.native_), owned_(other.owned_) {
    other.native_ = kNone;
  }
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
};

}  // namespace lx::cli
