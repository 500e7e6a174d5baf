/*
 * Takes a track out of the super block and saves that at once; the record counts as applied when
 * the super block no longer lists the type.
 */
#include "vazava/transaction/DeleteTrackTransactionLog.h"

#include "vazava/Storage.h"

void DeleteTrackTransactionLog::toString(IFormatable& out) const {
    const uint8_t* c = _type.bytes();
    out.format("RemoveTrack %c%c%c%c", c[0], c[1], c[2], c[3]);
}

bool DeleteTrackTransactionLog::isApplied() {
    return !storage()->superBlock()->hasTrack(_type);
}

void DeleteTrackTransactionLog::apply() {
    SuperBlock* superBlock = storage()->superBlock();
    superBlock->removeTrack(_type);
    superBlock->save();
}
