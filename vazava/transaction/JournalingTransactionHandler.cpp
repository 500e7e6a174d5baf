#include "vazava/transaction/JournalingTransactionHandler.h"

#include <memory>
#include <string>

#include "basekit/FormatableBuffer.h"
#include "vazava/IFreePageAllocator.h"
#include "vazava/Storage.h"
#include "vazava/VazavaException.h"
#include "vazava/transaction/TransactionLog.h"
#include "vazava/transaction/TransactionLogList.h"
#include "vazava/util/StorageUtility.h"

void JournalingTransactionHandler::log(const char* text) {
    _storage->logInfo(text, true);
}

void JournalingTransactionHandler::init(Storage* storage) {
    AbstractTransactionHandler::init(storage);
    _journal.unload();
    _journal.setContext(storage->superBlock());
    _journal.setCache(storage->pageCache());
    TrackListItem item;
    if (!storage->superBlock()->findTrack(PageType::Journal, item)) {
        // Nothing is written to a storage opened for reading.
        if (!storage->isReadOnly()) {
            createJournal();
        }
        return;
    }
    try {
        load(item.firstPage(), item.firstPageChecksum());
    } catch (const VazavaException&) {
        _journal.unload();
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::JournalError);
    } catch (const SystemException& e) {
        // The journal may hold a transaction to replay: an unreadable page fails the open, and is
        // never replaced by an empty one.
        FormatableBuffer<512> line("[JOURNAL] page load fail (%s)", e.getMessage());
        log(line.getString());
        _journal.unload();
        throw;
    }
}

void JournalingTransactionHandler::load(uint32_t number, uint32_t checksum) {
    if (!_storage->superBlock()->isValidPage(number)) {
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::JournalError);
    }
    if (_storage->isReadOnly()) {
        _journal.loadReadOnly(number);
    } else {
        _journal.load(number);
    }
    if (!(_journal.type() == PageType::Journal) || _journal.checksum() != checksum) {
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::JournalError);
    }
}

uint32_t JournalingTransactionHandler::journalPageNumber() {
    if (_storage->freePageCount() != 0) {
        const uint32_t number = _storage->allocatePage(PageType::Journal);
        IFreePageAllocator* allocator = _storage->freePageAllocator();
        allocator->take(number);
        allocator->flush();
        return number;
    }
    SuperBlock* superBlock = _storage->superBlock();
    TrackListItem media;
    if (!superBlock->findTrack(PageType::Media, media) || !superBlock->isValidPage(media.lastPage())) {
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::JournalError);
    }
    // The media track gives up its last page; its content is lost.
    Page last;
    const bool matches = StorageUtility(_storage).readLastPage(last, PageType::Media);
    const uint32_t previous = last.previous();
    const uint32_t previousChecksum = last.previousChecksum();
    last.unload();
    if (matches && previous != media.lastPage() && superBlock->isValidPage(previous)) {
        // The new last page no longer links on to the page given away.
        Page newLast(superBlock, _storage->pageCache());
        newLast.load(previous);
        StorageUtility(_storage).unlinkNext(newLast);
        newLast.saveHeaderOnly();
        newLast.unload();
        superBlock->updateTrackLast(PageType::Media, previous, previousChecksum);
        _storage->updateTrackInfoLast(PageType::Media, previous, previousChecksum);
    } else {
        // A page whose links cannot be trusted (or the track's only page) takes the track with it.
        superBlock->removeTrack(PageType::Media);
        _storage->removeTrackInfo(PageType::Media);
    }
    return media.lastPage();
}

void JournalingTransactionHandler::createJournal() {
    const uint32_t number = journalPageNumber();
    _journal.create(PageType::Journal, number, 0, 0, Page::InvalidPageChecksum, nullptr);
    _journal.saveHeaderOnly();
    SuperBlock* superBlock = _storage->superBlock();
    superBlock->addTrack(PageType::Journal, TrackFlags, number, _journal.checksum());
    superBlock->save();
}

void JournalingTransactionHandler::close() {
    _journal.unload();
    AbstractTransactionHandler::close();
}

void JournalingTransactionHandler::writeLogs() {
    // No journal, or one whose records were not replayed: a new transaction would be applied without a
    // journal, and a crash would leave the old records to be judged against the new state.
    if (!_journal.hasImage() || _journal.itemCount() != 0) {
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::JournalError);
    }
    if (_pending.empty()) {
        return;
    }
    uint64_t total = 0;
    for (TransactionLog* record : _pending) {
        total += record ? static_cast<uint64_t>(record->getSerializedSize()) : 0;
    }
    // A journal is written whole or not at all.
    if (total > _storage->pageSize() - Page::IndexData) {
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::JournalError);
    }
    DirtyMaskingBuffer& buffer = _journal.buffer();
    buffer.setPosition(static_cast<int32_t>(Page::IndexData));
    uint32_t count = 0;
    int32_t lastSize = 0;
    for (TransactionLog* record : _pending) {
        if (!record) {
            continue; // the apply step reports it
        }
        record->serialize(buffer);
        lastSize = record->getSerializedSize();
        ++count;
    }
    if (count == 0) {
        return;
    }
    _journal.setItemCount(count);
    _journal.setFirstItemOffset(Page::IndexData);
    _journal.setLastItemOffset(static_cast<uint32_t>(buffer.position() - lastSize));
    try {
        _journal.saveDirty();
    } catch (...) {
        // Nothing was applied: whatever reached the disk of the journal is no transaction to keep.
        _journal.resetHeader();
        try {
            _journal.saveHeaderOnly();
        } catch (const Exception&) {
        }
        throw;
    }
}

void JournalingTransactionHandler::clearLogs() {
    if (_journal.hasImage() && _journal.itemCount() != 0) {
        _journal.resetHeader();
        _journal.saveHeaderOnly();
    }
    _pending.clear();
}

void JournalingTransactionHandler::replay() {
    if (!_journal.hasImage()) {
        return;
    }
    const uint32_t count = _journal.itemCount();
    if (count == 0) {
        log("[JOURNAL] Empty");
        return;
    }
    TransactionLogList kept(_storage);
    const int32_t limit = _journal.buffer().size();
    uint64_t offset = _journal.firstItemOffset();
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<TransactionLog> record;
        if (offset >= Page::IndexData && offset < static_cast<uint64_t>(limit)) {
            record.reset(
                TransactionLog::create(_storage, _journal.buffer(), static_cast<int32_t>(offset), limit));
        }
        if (!record || !record->isWellFormed()) {
            // Nothing after a record that cannot be read is read.
            FormatableBuffer<256> line("[JOURNAL] Fail: unreadable record %u at offset %llu", i,
                                       static_cast<unsigned long long>(offset));
            log(line.getString());
            break;
        }
        offset += static_cast<uint64_t>(record->getSerializedSize());
        if (!record->isApplied()) {
            FormatableBuffer<256> text;
            record->toString(text);
            log((std::string("[JOURNAL] Fail: ") + text.getString()).c_str());
            break;
        }
        kept.addFront(record.release());
    }
    if (kept.size() == 0) {
        log("[JOURNAL] All transaction failed. Just cleanup journal.");
    } else if (kept.size() == count) {
        log("[JOURNAL] All transaction succeeds except clear log. (commited)");
    } else {
        kept.rollbackAll();
    }
}
