#pragma once

#include <cstddef>

// The threads the test program has now (its entries in /proc/self/task).
size_t threadsOfProcess();
// Waits until the program has at most the count of threads, within the suite's bound: the kernel takes a
// joined thread out of the list a moment after the join has returned. False when they stay.
bool threadsFallTo(size_t count);
