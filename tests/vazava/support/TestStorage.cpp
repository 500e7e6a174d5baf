/*
 * Supplies what the abstract storage leaves open: the handle, the size, the allocator for the
 * chosen kind and the tracks. The kind picks both the allocator and the overwrite preparer, so the
 * two always match. Tracks added by a test are looked up before the storage's own.
 */
#include "support/TestStorage.h"

#include "vazava/MediaElement.h"
#include "vazava/OverwritePreparer.h"
#include "vazava/aio/AIOContext.h"
#include "vazava/transaction/NullTransactionHandler.h"

void RecordTrack::init(Storage* storage, bool write, uint32_t lastPage) {
    Track::init(storage, write, lastPage);
    Page* page = currentPage();
    if (!write || !page || page->isEmpty() || !holdsMedia()) {
        return;
    }
    MediaElement last;
    last.deserializeAt(page->buffer(), static_cast<int32_t>(page->lastItemOffset()));
    // Computed in 64 bits so that a large payload size cannot wrap. A payload that runs on past
    // this page would put the end behind the buffer, so the position is held at the buffer's size.
    const uint64_t end = page->lastItemOffset() + uint64_t{MediaElement::RecordSize} + last.payloadSize();
    const uint64_t size = static_cast<uint64_t>(page->buffer().size());
    page->buffer().setPosition(static_cast<int32_t>(end < size ? end : size));
}

TestStorage::TestStorage(Kind kind, uint32_t ioBlockSize) : _kind(kind), _ioBlockSize(ioBlockSize) {
    setLogEnabled(false);
}

// Closed here because the tracks and allocators are members of this class and are gone by the time
// the base destructor runs.
TestStorage::~TestStorage() { close(false); }

int32_t TestStorage::openHandle(const char* path, bool readOnly) {
    return AIOContext::instance()->openHandle(path, readOnly);
}

IFreePageAllocator* TestStorage::kindFreePageAllocator() {
    if (_kind == FixedSize) {
        return &_fixed;
    }
    return &_growing;
}

ITransactionHandler* TestStorage::transactionHandler() { return NullTransactionHandler::instance(); }

void TestStorage::setStorageSize(uint64_t size, uint32_t pageSize) {
    _storageSize = size;
    // Guards the subtraction below against wrapping. A page size of 0 falls back to the super
    // block's, and if that is 0 too the limit stays as it was.
    if (size > 4096) {
        const uint32_t pages = pageSize ? pageSize : superBlock()->pageSize();
        if (pages) {
            _growing.setLimit(static_cast<uint32_t>((size - 4096) / pages));
        }
    }
}

std::unique_ptr<IOverwritePreparer> TestStorage::createOverwritePreparer() {
    if (_kind == FixedSize) {
        return std::make_unique<OverwritePreparer>();
    }
    return std::make_unique<NullOverwritePreparer>();
}

Track& TestStorage::addTrack(const PageType& type, uint32_t itemSize) {
    // The qualified call skips the override below and so finds only a track that the storage holds
    // itself.
    if (Track* own = Storage::track(type)) {
        return *own;
    }
    auto& slot = _tracks[type];
    slot = std::make_unique<RecordTrack>(type, itemSize);
    // On a storage that is already open the track must be bound now, as the opening has passed.
    if (readHandle() >= 0 && isValid()) {
        initTrack(type, *slot);
    }
    return *slot;
}

Track* TestStorage::track(const PageType& type) {
    auto found = _tracks.find(type);
    return found == _tracks.end() ? Storage::track(type) : found->second.get();
}
