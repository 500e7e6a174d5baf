/*
 * Stacks the steps whose target lies above the storage's version so that the lowest runs first,
 * and stops at the first step that refuses.
 */
#include "vazava/util/StorageMigrator.h"

#include <deque>

#include "basekit/FormatableBuffer.h"
#include "vazava/Storage.h"
#include "vazava/pager/Page.h"

bool StorageMigrator::run(Storage* storage) {
    std::deque<StorageMigrator*> work;
    for (StorageMigrator* migrator = this; migrator && storage->superBlock()->version() < migrator->targetVersion();
         migrator = migrator->_next) {
        work.push_front(migrator);
    }
    for (StorageMigrator* migrator : work) {
        if (!migrator->migrate(storage)) {
            return false;
        }
        FormatableBuffer<64> line("[MIGRATE] to ver.%u", migrator->targetVersion());
        storage->logInfo(line.getString(), true);
    }
    return true;
}

bool StorageMigratorV3::migrate(Storage* storage) {
    SuperBlock* superBlock = storage->superBlock();
    // Accepts a storage exactly one version below the target: version 2 passes, while version 1 is
    // refused and makes run() return false.
    if (targetVersion() != superBlock->version() + 1) {
        return false;
    }
    const uint32_t freePage = superBlock->freePageNumber();
    if (!superBlock->hasTrack(PageType::FreePageList) && freePage != 0) {
        // The track entry carries the page's own checksum, so the page has to be read first.
        Page page(superBlock, storage->pageCache());
        page.readFromDisk(freePage, true);
        superBlock->addTrack(PageType::FreePageList, 0xFFFFFFFFu, freePage, page.checksum());
    }
    superBlock->setVersion(3);
    return true;
}

StorageMigrator* migratorChain() {
    static StorageMigratorV3 head;
    return &head;
}
