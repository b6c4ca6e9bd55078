/*
 * Moves the calling thread between the idle and normal scheduling policies, with a thread-local
 * flag telling NormalPriority whether there is anything to raise and later undo.
 */
#include "storage/ThreadPriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Qel::Kestrav::Vantora::Storage {

namespace {

// Whether this thread runs at the idle priority and may leave it.
thread_local bool tIdle = false;

// The lowest nice value allowed is 20 minus the limit, so 20 just reaches nice 0.
bool MayReturnToNormalPriority() {
    rlimit nice{};
    return ::geteuid() == 0 || (::getrlimit(RLIMIT_NICE, &nice) == 0 && nice.rlim_cur >= 20);
}

bool SetPolicy(int policy) {
    const sched_param priority{};
    return pthread_setschedparam(pthread_self(), policy, &priority) == 0;
}

}  // namespace

void LowerToIdlePriority() {
    tIdle = MayReturnToNormalPriority() && SetPolicy(SCHED_IDLE);
}

NormalPriority::NormalPriority() : mRaised(tIdle && SetPolicy(SCHED_OTHER)) {}

NormalPriority::~NormalPriority() {
    if (mRaised) {
        SetPolicy(SCHED_IDLE);
    }
}

}  // namespace Qel::Kestrav::Vantora::Storage
