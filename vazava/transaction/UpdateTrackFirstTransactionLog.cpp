/*
 * Writes a track's first page and its checksum into the super block, the new pair on apply() and
 * the old one on rollback(), and saves it each time.
 */
#include "vazava/transaction/UpdateTrackFirstTransactionLog.h"

#include "vazava/Storage.h"

UpdateTrackFirstTransactionLog::UpdateTrackFirstTransactionLog(Storage* storage, const PageType& type,
                                                               uint32_t page, uint32_t checksum)
    : UpdateTrackTransactionLog(UpdateTrackFirstLog, storage, type, page, checksum) {}

void UpdateTrackFirstTransactionLog::apply() {
    SuperBlock* superBlock = storage()->superBlock();
    superBlock->updateTrackFirst(_type, _newPage, _newChecksum);
    superBlock->save();
}

void UpdateTrackFirstTransactionLog::rollback() {
    SuperBlock* superBlock = storage()->superBlock();
    // Old page 0 means the track was not listed when the record was made.
    if (_oldPage != 0) {
        superBlock->updateTrackFirst(_type, _oldPage, _oldChecksum);
    } else {
        superBlock->removeTrack(_type);
    }
    superBlock->save();
}
