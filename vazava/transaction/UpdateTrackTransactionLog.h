#pragma once

#include <cstdint>

#include "vazava/pager/PageType.h"
#include "vazava/transaction/TransactionLog.h"

// A track's first (kind 5) or last (kind 4) page moved: the track type, the old page and stamp (0 when
// the track was not listed) and the new ones.
class UpdateTrackTransactionLog : public TransactionLog {
public:
    static constexpr uint32_t BodySize = 20;

    // The old values are those of the track list now.
    UpdateTrackTransactionLog(uint16_t kind, Storage* storage, const PageType& type, uint32_t page,
                              uint32_t checksum);

    uint32_t bodySize() const override { return BodySize; }
    void readBody(Buffer& buffer, int32_t offset) override;
    void writeBody(Buffer& buffer) const override;
    bool isApplied() override;
    bool isWellFormed() const override;

    const PageType& type() const { return _type; }
    uint32_t oldPage() const { return _oldPage; }
    uint32_t oldChecksum() const { return _oldChecksum; }
    uint32_t newPage() const { return _newPage; }
    uint32_t newChecksum() const { return _newChecksum; }

protected:
    // "<name> TYPE new:stamp, prev old:stamp".
    void describe(IFormatable& out, const char* name) const;
    bool isLast() const { return kind() == UpdateTrackLastLog; }

    PageType _type;
    uint32_t _oldPage = 0;
    uint32_t _oldChecksum = 0;
    uint32_t _newPage;
    uint32_t _newChecksum;
};
