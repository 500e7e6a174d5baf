/*
 * Keeps the check switch in an atomic, so threads can flip and read it without a lock; relaxed
 * order means it orders no other data.
 */
#include "basekit/AssertionFailException.h"

#include <atomic>

namespace {
std::atomic<bool> checksOn{false};
}

bool assertionsEnabled() { return checksOn.load(std::memory_order_relaxed); }

void setAssertionsEnabled(bool enabled) { checksOn.store(enabled, std::memory_order_relaxed); }
