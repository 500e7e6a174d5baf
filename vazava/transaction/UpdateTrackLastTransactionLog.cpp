/*
 * Moves a track's last page in the super block and saves it. apply() stops there, while rollback()
 * also brings the storage's own track info back in line.
 */
#include "vazava/transaction/UpdateTrackLastTransactionLog.h"

#include "vazava/Storage.h"

UpdateTrackLastTransactionLog::UpdateTrackLastTransactionLog(Storage* storage, const PageType& type,
                                                             uint32_t page, uint32_t checksum)
    : UpdateTrackTransactionLog(UpdateTrackLastLog, storage, type, page, checksum) {}

void UpdateTrackLastTransactionLog::apply() {
    SuperBlock* superBlock = storage()->superBlock();
    superBlock->updateTrackLast(_type, _newPage, _newChecksum);
    superBlock->save();
}

void UpdateTrackLastTransactionLog::rollback() {
    SuperBlock* superBlock = storage()->superBlock();
    // With an old page of 7 the entry points at 7 again. With 0 the track was not listed before,
    // so its entry is removed from both places.
    if (_oldPage != 0) {
        superBlock->updateTrackLast(_type, _oldPage, _oldChecksum);
        superBlock->save();
        storage()->updateTrackInfoLast(_type, _oldPage, _oldChecksum);
    } else {
        superBlock->removeTrack(_type);
        superBlock->save();
        storage()->removeTrackInfo(_type);
    }
}
