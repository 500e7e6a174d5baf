#pragma once

#include "vazava/transaction/UpdateTrackTransactionLog.h"

// Kind 5: a track's first page moved (its oldest pages released).
class UpdateTrackFirstTransactionLog : public UpdateTrackTransactionLog {
public:
    explicit UpdateTrackFirstTransactionLog(Storage* storage, const PageType& type = PageType(),
                                            uint32_t page = 0, uint32_t checksum = 0);

    void toString(IFormatable& out) const override { describe(out, "UpdateTrackFirst"); }
    void apply() override;
    // Only the super block: the storage's copy of the track list is left as it is.
    void rollback() override;
};
