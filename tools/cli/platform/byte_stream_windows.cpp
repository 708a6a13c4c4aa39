#include "byte_stream.h"

#include <windows.h>

#include "paths.h"
#include "wide_text_windows.h"

namespace lx::cli {
namespace {

HANDLE HandleOf(ByteStream::Native native) { return reinterpret_cast<HANDLE>(native); }

}  // namespace

ByteStream ByteStream::StandardInput() {
  return Borrowed(reinterpret_cast<Native>(GetStdHandle(STD_INPUT_HANDLE)));
}

ByteStream ByteStream::OpenForReading(const std::string& path, std::string& error) {
  const HANDLE file = CreateFileW(ToNativePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = SystemMessage(GetLastError());
    return ByteStream();
  }
  return Owned(reinterpret_cast<Native>(file));
}

void ByteStream::Close() {
  if (native_ != kNone && owned_) CloseHandle(HandleOf(native_));
  native_ = kNone;
}

ptrdiff_t ByteStream::ReadSome(void* data, size_t size, std::string& error) const {
  DWORD got = 0;
  const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (ReadFile(HandleOf(native_), data, wanted, &got, nullptr)) return static_cast<ptrdiff_t>(got);
  const DWORD failure = GetLastError();
  // The writing end of a pipe closed: the end of the stream, as on POSIX.
  if (failure == ERROR_BROKEN_PIPE || failure == ERROR_HANDLE_EOF) return 0;
  error = SystemMessage(failure);
  return -1;
}

bool ByteStream::WriteAll(const void* data, size_t size) const {
  const auto* at = static_cast<const char*>(data);
  while (size > 0) {
    DWORD put = 0;
    const DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!WriteFile(HandleOf(native_), at, piece, &put, nullptr) || put == 0) return false;
    at += put;
    size -= put;
  }
  return true;
}

}  // namespace lx::cli
