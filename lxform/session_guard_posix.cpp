#include "session_guard.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace lxform {

namespace {
pthread_mutex_t sessionLock = PTHREAD_MUTEX_INITIALIZER;
}  // namespace

SessionGuard::SessionGuard() { pthread_mutex_lock(&sessionLock); }
SessionGuard::~SessionGuard() { pthread_mutex_unlock(&sessionLock); }

// The kernel's thread id rather than pthread_self, whose value is an opaque
// type: the id is a number, unique among the live threads of the system.
uint64_t CurrentThreadNumber() { return static_cast<uint64_t>(syscall(SYS_gettid)); }

}  // namespace lxform
