/*
 * Supplies the Storage base class with what a single file needs: handles, transfer size, a handler
 * without a journal, and a page limit.
 */
#include "vazava/storage/FileStorage.h"

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/File.h"
#include "vazava/aio/AIOContext.h"
#include "vazava/transaction/NullTransactionHandler.h"

FileStorage::FileStorage() {
    setLogEnabled(false);
}

FileStorage::~FileStorage() {
    close(false);
}

int32_t FileStorage::openHandle(const char* path, bool readOnly) {
    if (!readOnly) {
        try {
            // A file that cannot be examined is refused with -1 just like a read-only one, so the
            // exception does not reach the caller.
            if (File::isReadOnly(path)) {
                return -1;
            }
        } catch (const SystemException& e) {
            debugPrintExceptionln(e);
            return -1;
        }
    }
    return AIOContext::instance()->openHandle(path, readOnly);
}

uint32_t FileStorage::ioBlockSize() {
    const int32_t handle = writeHandle() >= 0 ? writeHandle() : readHandle();
    return handle >= 0 ? AIOContext::instance()->blockSize(handle) : 512;
}

ITransactionHandler* FileStorage::transactionHandler() {
    return NullTransactionHandler::instance();
}

void FileStorage::setStorageSize(uint64_t size, uint32_t pageSize) {
    _storageSize = size;
    if (size <= 4096) {
        return;
    }
    const uint32_t pages = pageSize ? pageSize : superBlock()->pageSize();
    if (pages) {
        // A partial page at the end is not counted: 1052672 bytes with pages of 4096 give (1052672
        // - 4096) / 4096 = 256 pages.
        _allocator.setLimit(static_cast<uint32_t>((size - 4096) / pages));
    }
}
