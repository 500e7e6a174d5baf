/*
 * Keeps a page in a vector sized once at construction, so a reader fills existing records in
 * place.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "quvelcallback2/logging/ILogContainer.h"

// A page of N default-constructed records, owned by the container.
template <class T, int32_t N> class ArrayLogContainer : public ILogContainer {
public:
    static constexpr int32_t kCapacity = N;

    ArrayLogContainer() : _records(N) {}

    // The index must lie in 0 to N - 1, so a reader's count may be at most kCapacity.
    ILoggable& at(int32_t index) override { return _records[static_cast<size_t>(index)]; }
    const T& operator[](int32_t index) const { return _records[static_cast<size_t>(index)]; }

private:
    std::vector<T> _records;
};
