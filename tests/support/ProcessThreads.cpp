/*
 * Counts the process's threads from the kernel's list and polls that count, yielding between
 * looks, for at most 20 seconds.
 */
#include "support/ProcessThreads.h"

#include <chrono>
#include <filesystem>
#include <iterator>
#include <thread>

size_t threadsOfProcess() {
    // Directory iterators skip "." and "..", so the distance is the thread count, the calling
    // thread included.
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                             std::filesystem::directory_iterator()));
}

bool threadsFallTo(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (threadsOfProcess() > count) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}
