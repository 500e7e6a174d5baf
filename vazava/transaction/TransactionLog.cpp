/*
 * Turns journal bytes back into record objects and gives records their access to the super block
 * and the storage log. create() reads the kind, has emptyRecord() build a blank record of that
 * class, asks it for its size and lets it read its body once the whole record is known to fit.
 */
#include "vazava/transaction/TransactionLog.h"

#include <memory>

#include "vazava/Storage.h"
#include "vazava/transaction/AppendFreePageIntervalTransactionLog.h"
#include "vazava/transaction/AppendFreePageTransactionLog.h"
#include "vazava/transaction/ChangePageLinkTransactionLog.h"
#include "vazava/transaction/DeleteTrackTransactionLog.h"
#include "vazava/transaction/ExtractFreePageTransactionLog.h"
#include "vazava/transaction/FlushPageTransactionLog.h"
#include "vazava/transaction/UpdateTrackFirstTransactionLog.h"
#include "vazava/transaction/UpdateTrackLastTransactionLog.h"

namespace {

// The record starts with default values, which readBody() replaces. A new kind needs a case here,
// or create() answers null for it.
std::unique_ptr<TransactionLog> emptyRecord(uint32_t kind, Storage* storage) {
    switch (kind) {
    case FlushPageLog:
        return std::make_unique<FlushPageTransactionLog>(storage);
    case ExtractFreePageLog:
        return std::make_unique<ExtractFreePageTransactionLog>(storage);
    case AppendFreePageLog:
        return std::make_unique<AppendFreePageTransactionLog>(storage);
    case UpdateTrackLastLog:
        return std::make_unique<UpdateTrackLastTransactionLog>(storage);
    case UpdateTrackFirstLog:
        return std::make_unique<UpdateTrackFirstTransactionLog>(storage);
    case DeleteTrackLog:
        return std::make_unique<DeleteTrackTransactionLog>(storage);
    case AppendFreePageIntervalLog:
        return std::make_unique<AppendFreePageIntervalTransactionLog>(storage);
    case ChangePageLinkLog:
        return std::make_unique<ChangePageLinkTransactionLog>(storage);
    default:
        return nullptr;
    }
}

} // namespace

TransactionLog* TransactionLog::create(Storage* storage, Buffer& buffer, int32_t offset, int32_t limit) {
    // The 16-bit kind must fit before it is read: with a limit of 100, offset 98 passes and 99
    // does not. The sum is 64-bit so that a huge offset cannot overflow.
    if (offset < 0 || static_cast<int64_t>(offset) + 2 > limit) {
        return nullptr;
    }
    const uint32_t kind = static_cast<uint16_t>(buffer.getInt16At(offset));
    std::unique_ptr<TransactionLog> record = emptyRecord(kind, storage);
    // The size includes the kind. An UpdateTrackLast record takes 2 + 20 = 22 bytes, so with a
    // limit of 100 it may start at 78 but not at 79.
    if (!record || static_cast<int64_t>(offset) + record->getSerializedSize() > limit) {
        return nullptr;
    }
    record->deserializeAt(buffer, offset);
    return record.release();
}

bool TransactionLog::isStoragePage(uint32_t page) const {
    return _storage->superBlock()->isValidPage(page);
}

void TransactionLog::log(const char* text) const {
    _storage->logInfo(text, true);
}
