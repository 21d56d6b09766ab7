#pragma once
// Hand-over points between the highlighter thread and the main thread that pass through Qt
// (a thread's end seen through QThread::wait): Qt is built without ThreadSanitizer, so its
// own locks are invisible to it. The thread that hands over calls handOver() after its last
// access; the thread that takes over calls takeOver() once Qt has told it so. Both are no-ops
// in a build without ThreadSanitizer.

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace ThreadHandOver {

inline void handOver([[maybe_unused]] const void *token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void *>(token));
#endif
}

inline void takeOver([[maybe_unused]] const void *token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void *>(token));
#endif
}

}  // namespace ThreadHandOver
