#pragma once

#include <cstdint>

#include "vazava/pager/PageType.h"
#include "vazava/transaction/TransactionLog.h"

class Page;

// Kind 8: a page linked into a track's chain between a previous and a next page (either may be absent).
// Rolling it back joins the neighbours again and leaves the page blank.
class ChangePageLinkTransactionLog : public TransactionLog {
public:
    static constexpr uint32_t BodySize = 156;

    explicit ChangePageLinkTransactionLog(Storage* storage);
    ChangePageLinkTransactionLog(Storage* storage, Page* previous, Page* current, Page* next);

    void toString(IFormatable& out) const override;
    uint32_t bodySize() const override { return BodySize; }
    void readBody(Buffer& buffer, int32_t offset) override;
    void writeBody(Buffer& buffer) const override;
    bool isApplied() override;
    void apply() override;
    void rollback() override;
    bool isWellFormed() const override;

private:
    struct Link {
        Page* page = nullptr;
        uint32_t number = 0;
        uint32_t checksum = 0;
    };
    static Link linkOf(Page* page);
    // Loads a neighbour for writing; SystemException when it is not of the record's type.
    void loadNeighbour(Page& page, uint32_t number, const char* which);
    void describe(char* text, size_t size, const char* prefix) const;

    PageType _type;
    Link _previous;
    Link _current;
    Link _next;
    uint8_t _header[128] = {};
};
