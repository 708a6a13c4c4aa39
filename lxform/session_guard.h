// What keeps the exported functions of one copy of the library safe when a
// host calls them from several threads: every call holds one lock of the
// process for as long as it runs, and the open return belongs to the thread
// that opened it, so that a call from any other thread is refused instead of
// writing into a return it did not begin.
#pragma once

#include <cstdint>

namespace lxform {

// Holds the process's lock from construction to destruction. The lock is a
// plain static of the system's kind, ready before any constructor runs, so a
// call made while the library is still being loaded is safe too.
class SessionGuard {
 public:
  SessionGuard();
  ~SessionGuard();
  SessionGuard(const SessionGuard&) = delete;
  SessionGuard& operator=(const SessionGuard&) = delete;
};

// The system's number for the calling thread, never 0 while it runs. Two
// threads alive at once never share one.
uint64_t CurrentThreadNumber();

}  // namespace lxform
