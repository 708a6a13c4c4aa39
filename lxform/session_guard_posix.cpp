#include "session_guard.h"

#include <pthread.h>

#include <type_traits>

namespace lxform {

namespace {
pthread_mutex_t sessionLock = PTHREAD_MUTEX_INITIALIZER;
}  // namespace

SessionGuard::SessionGuard() { pthread_mutex_lock(&sessionLock); }
SessionGuard::~SessionGuard() { pthread_mutex_unlock(&sessionLock); }

// pthread_self, which asks the system nothing (the kernel's thread id would
// cost a system call at every one of a conversion's hundreds of calls). It is
// a number on the systems this library is built for.
static_assert(std::is_integral_v<pthread_t> && sizeof(pthread_t) <= sizeof(uint64_t));
uint64_t CurrentThreadNumber() { return static_cast<uint64_t>(pthread_self()); }

}  // namespace lxform
