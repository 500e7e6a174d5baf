/*
 * Keeps one process-wide function pointer in an atomic, so threads set and read it without a lock;
 * null means none is set.
 */
#include "platform/sys/JoinIdleHook.h"

#include <atomic>

namespace platform::sys {
namespace {
std::atomic<JoinIdleHook> currentHook{nullptr};
} // namespace

void setJoinIdleHook(JoinIdleHook hook) { currentHook.store(hook); }

JoinIdleHook joinIdleHook() { return currentHook.load(); }

} // namespace platform::sys
