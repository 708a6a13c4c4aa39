#include "byte_stream.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "paths.h"
#include "wide_text_windows.h"

namespace lx::cli {
namespace {

HANDLE HandleOf(ByteStream::Native native) { return reinterpret_cast<HANDLE>(native); }

// Rung when any read ahead completes. One bell for every stream, so that a
// wait covers as many streams as a batch has workers (a wait on handles
// takes at most 64); whoever wakes looks at each read it waits for, and
// looks before it sleeps, so no completion is missed.
HANDLE Doorbell() {
  static const HANDLE bell = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  return bell;
}

}  // namespace

struct PipeReadAhead {
  OVERLAPPED overlapped{};
  bool inFlight = false;
  bool ended = false;  // the writing end closed
  DWORD failure = 0;   // a read failed with this
  size_t begin = 0;    // the bytes read and not yet handed out
  size_t end = 0;
  char bytes[4096];    // more than a reply takes
};

namespace {

// Starts a read ahead into an empty buffer.
void StartReading(HANDLE handle, PipeReadAhead& ahead) {
  ahead.overlapped = OVERLAPPED{};
  ahead.overlapped.hEvent = Doorbell();
  ahead.begin = ahead.end = 0;
  if (ReadFile(handle, ahead.bytes, sizeof ahead.bytes, nullptr, &ahead.overlapped) ||
      GetLastError() == ERROR_IO_PENDING) {
    ahead.inFlight = true;
    return;
  }
  const DWORD failure = GetLastError();
  // The writing end of a pipe closed: the end of the stream, as on POSIX.
  if (failure == ERROR_BROKEN_PIPE || failure == ERROR_HANDLE_EOF) {
    ahead.ended = true;
  } else {
    ahead.failure = failure;
  }
}

// Takes a read's result once it has completed; false while it is pending.
bool TakeResult(HANDLE handle, PipeReadAhead& ahead) {
  if (!HasOverlappedIoCompleted(&ahead.overlapped)) return false;
  DWORD got = 0;
  ahead.inFlight = false;
  if (GetOverlappedResult(handle, &ahead.overlapped, &got, FALSE)) {
    ahead.end = got;
    return true;
  }
  const DWORD failure = GetLastError();
  if (failure == ERROR_BROKEN_PIPE || failure == ERROR_HANDLE_EOF) {
    ahead.ended = true;
  } else if (failure != ERROR_OPERATION_ABORTED) {
    ahead.failure = failure;
  }
  return true;
}

void FinishReading(HANDLE handle, PipeReadAhead& ahead) {
  while (!TakeResult(handle, ahead)) WaitForSingleObject(Doorbell(), INFINITE);
}

}  // namespace

ByteStream ByteStream::Waitable(Native native) {
  ByteStream stream = Owned(native);
  if (Doorbell() == nullptr) return ByteStream();
  stream.ahead_ = new PipeReadAhead;
  return stream;
}

ByteStream ByteStream::StandardInput() {
  // On failure GetStdHandle returns INVALID_HANDLE_VALUE, which is -1 like kNone, so the stream
  // then tests as invalid.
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
  if (ahead_ != nullptr) {
    // The system writes into the buffer until the read has completed.
    if (ahead_->inFlight) {
      CancelIoEx(HandleOf(native_), &ahead_->overlapped);
      FinishReading(HandleOf(native_), *ahead_);
    }
    SecureZeroMemory(ahead_->bytes, sizeof ahead_->bytes);
    delete ahead_;
    ahead_ = nullptr;
  }
  if (native_ != kNone && owned_) CloseHandle(HandleOf(native_));
  native_ = kNone;
}

ptrdiff_t ByteStream::ReadSome(void* data, size_t size, std::string& error) const {
  if (ahead_ != nullptr) {
    // What a wait read ahead first; then a read of its own, waited for here.
    PipeReadAhead& ahead = *ahead_;
    for (;;) {
      if (ahead.inFlight) FinishReading(HandleOf(native_), ahead);
      if (ahead.begin < ahead.end) {
        const size_t n = std::min(size, ahead.end - ahead.begin);
        std::memcpy(data, ahead.bytes + ahead.begin, n);
        ahead.begin += n;
        return static_cast<ptrdiff_t>(n);
      }
      if (ahead.ended) return 0;
      if (ahead.failure != 0) {
        error = SystemMessage(ahead.failure);
        return -1;
      }
      StartReading(HandleOf(native_), ahead);
    }
  }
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
    // Large buffers go out in pieces: 0x50000000 bytes take one of 0x40000000, then one of
    // 0x10000000, if each is written whole.
    const DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!WriteFile(HandleOf(native_), at, piece, &put, nullptr) || put == 0) return false;
    at += put;
    size -= put;
  }
  return true;
}

bool WaitReadable(std::span<const ByteStream* const> streams, std::chrono::milliseconds timeout,
                  std::vector<bool>& ready) {
  ready.assign(streams.size(), false);
  // Each stream with nothing at hand reads ahead, and the bell rings when
  // any of those reads completes: a pipe cannot be waited on otherwise.
  auto look = [&] {
    bool any = false;
    for (size_t i = 0; i < streams.size(); ++i) {
      PipeReadAhead* ahead = streams[i]->ahead_;
      if (ahead == nullptr) {
        ready[i] = true;  // not Waitable: its read will wait
      } else {
        const HANDLE handle = HandleOf(streams[i]->native_);
        if (!ahead->inFlight && ahead->begin == ahead->end && !ahead->ended && ahead->failure == 0) {
          StartReading(handle, *ahead);
        }
        ready[i] = !ahead->inFlight || TakeResult(handle, *ahead);
      }
      any = any || ready[i];
    }
    return any;
  };
  const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(timeout.count());
  for (;;) {
    if (look()) return true;
    const ULONGLONG now = GetTickCount64();
    if (now >= until) return false;
    WaitForSingleObject(Doorbell(), static_cast<DWORD>(until - now));
  }
}

}  // namespace lx::cli
