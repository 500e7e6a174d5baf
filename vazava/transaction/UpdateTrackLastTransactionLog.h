#pragma once

#include "vazava/transaction/UpdateTrackTransactionLog.h"

// Kind 4: a track's last page moved (a page added at its end, or the track cut after a page).
class UpdateTrackLastTransactionLog : public UpdateTrackTransactionLog {
public:
    explicit UpdateTrackLastTransactionLog(Storage* storage, const PageType& type = PageType(),
                                           uint32_t page = 0, uint32_t checksum = 0);

    void toString(IFormatable& out) const override { describe(out, "UpdateTrackLast"); }
    void apply() override;
    void rollback() override;
};
