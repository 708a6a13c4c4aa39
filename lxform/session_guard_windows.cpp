/*
 * Implements the session guard on Windows with one process-wide slim lock.
 */
#include "session_guard.h"

#include <windows.h>

namespace lxform {

namespace {
SRWLOCK sessionLock = SRWLOCK_INIT;
}  // namespace

// Not recursive: a thread that nests two guards deadlocks.
SessionGuard::SessionGuard() { AcquireSRWLockExclusive(&sessionLock); }
SessionGuard::~SessionGuard() { ReleaseSRWLockExclusive(&sessionLock); }

uint64_t CurrentThreadNumber() { return GetCurrentThreadId(); }

}  // namespace lxform
