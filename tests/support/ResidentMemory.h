#pragma once

#include <cstddef>

// The bytes of memory the test program has resident now (VmRSS of /proc/self/status); 0 when unknown.
size_t residentBytes();
