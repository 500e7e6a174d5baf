/*
 * Hands out anonymous memory mappings by exact size and takes them back for reuse. One Pool
 * instance serves the whole process, and its mutex guards the free lists, the size table and the
 * counter. A block's size is recorded when it is created, so free() can find the right list from
 * the pointer alone.
 */
#include "vazava/pager/MemoryPool.h"

#include <deque>
#include <map>
#include <sys/mman.h>
#include <unordered_map>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/thread/Mutex.h"

namespace {

struct Pool {
    // Unmaps the blocks on the free lists; those still handed out are not touched. A failure is
    // printed, because an exception must not leave a destructor.
    ~Pool() {
        for (auto& [size, blocks] : freeLists) {
            for (void* block : blocks) {
                if (::munmap(block, size) != 0) {
                    debugPrintExceptionln(SystemException(EXCEPTION_SITE(SystemException)));
                }
            }
        }
    }

    Mutex mutex;
    std::map<uint32_t, std::deque<void*>> freeLists;
    std::unordered_map<void*, uint32_t> sizes;
    uint32_t created = 0;
};

Pool& pool() {
    // Built on first use; the language makes this initialisation thread-safe.
    static Pool instance;
    return instance;
}

} // namespace

// A recycled block still holds its previous user's bytes, while a new mapping starts as zeros, so
// callers must not count on either.
void* MemoryPool::allocate(uint32_t size) {
    Pool& state = pool();
    MutexLock lock(state.mutex);
    auto list = state.freeLists.find(size);
    if (list != state.freeLists.end() && !list->second.empty()) {
        // The block freed last is the one still warm in the processor's caches.
        void* block = list->second.back();
        list->second.pop_back();
        return block;
    }
    void* block = create(size);
    state.sizes[block] = size;
    ++state.created;
    debugPrintln("MemoryPool::allocate() create new block #%u, %u/%u KB)", state.created, size / 1024,
                 static_cast<uint32_t>(static_cast<uint64_t>(size) * state.created / 1024));
    return block;
}

void MemoryPool::free(void* block) {
    Pool& state = pool();
    MutexLock lock(state.mutex);
    auto found = state.sizes.find(block);
    if (found != state.sizes.end()) {
        state.freeLists[found->second].push_back(block);
    }
}

uint32_t MemoryPool::createdCount() {
    Pool& state = pool();
    MutexLock lock(state.mutex);
    return state.created;
}

uint32_t MemoryPool::freeCount(uint32_t size) {
    Pool& state = pool();
    MutexLock lock(state.mutex);
    auto list = state.freeLists.find(size);
    return list == state.freeLists.end() ? 0 : static_cast<uint32_t>(list->second.size());
}

void* MemoryPool::create(uint32_t size) {
    // mmap reports failure as MAP_FAILED, not as null.
    void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        throw SystemException(EXCEPTION_SITE(SystemException));
    }
    return block;
}
