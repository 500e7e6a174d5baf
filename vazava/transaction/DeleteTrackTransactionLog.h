/*
 * Carries just the four-byte track type, which is enough to repeat or check the removal but not to
 * restore the track's entry.
 */
#pragma once

#include "vazava/pager/PageType.h"
#include "vazava/transaction/TransactionLog.h"

// Kind 6: a track leaves the super block's track list. It cannot be undone.
class DeleteTrackTransactionLog : public TransactionLog {
public:
    static constexpr uint32_t BodySize = 4;

    explicit DeleteTrackTransactionLog(Storage* storage, const PageType& type = PageType())
        : TransactionLog(DeleteTrackLog, storage), _type(type) {}

    void toString(IFormatable& out) const override;
    uint32_t bodySize() const override { return BodySize; }
    void readBody(Buffer& buffer, int32_t offset) override { _type.deserializeAt(buffer, offset); }
    void writeBody(Buffer& buffer) const override { _type.serialize(buffer); }
    bool isApplied() override;
    void apply() override;
    // When a partly applied transaction is rolled back, the track stays removed.
    void rollback() override {}
    // Any four bytes are accepted as a type; there is no page number to check.
    bool isWellFormed() const override { return true; }

    const PageType& type() const { return _type; }

private:
    PageType _type;
};
