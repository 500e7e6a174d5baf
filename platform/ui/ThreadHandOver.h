#pragma once

#include <cstddef>

// A posted message or queued call crosses threads inside Qt, whose libraries the thread checker does not
// see. The poster releases at an address and the receiver acquires it, so that the checker orders what the
// poster wrote before the post before what the receiver reads after it. Only the thread-checking build
// has these annotations; elsewhere they are nothing.
#if defined(__SANITIZE_THREAD__)
#define DVR_THREAD_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DVR_THREAD_CHECKER 1
#endif
#endif

#ifdef DVR_THREAD_CHECKER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
extern "C" void __tsan_read_range(void* address, unsigned long size);
#endif

namespace platform::ui {

inline void handOverRelease(const void* address) {
#ifdef DVR_THREAD_CHECKER
    __tsan_release(const_cast<void*>(address));
#else
    (void)address;
#endif
}

inline void handOverAcquire(const void* address) {
#ifdef DVR_THREAD_CHECKER
    __tsan_acquire(const_cast<void*>(address));
#else
    (void)address;
#endif
}

// Qt reads pictures of ours where the checker cannot see it: the read is told to the checker at the call
// into Qt, so that a thread that writes the picture out of order with it is reported.
inline void readByQt(const void* address, size_t size) {
#ifdef DVR_THREAD_CHECKER
    __tsan_read_range(const_cast<void*>(address), size);
#else
    (void)address;
    (void)size;
#endif
}

} // namespace platform::ui
