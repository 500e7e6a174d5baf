#pragma once

#include <cstdint>

#include "vazava/transaction/TransactionLog.h"

class Page;

// Kind 1: a page written (whole, by its dirty blocks or its header only). The record carries the header
// that the write puts on disk; the change is applied when the stored header equals it.
class FlushPageTransactionLog : public TransactionLog {
public:
    static constexpr uint32_t BodySize = 132;

    explicit FlushPageTransactionLog(Storage* storage);
    FlushPageTransactionLog(Storage* storage, Page* page, bool headerOnly, bool wholePage);

    void toString(IFormatable& out) const override;
    uint32_t bodySize() const override { return BodySize; }
    void readBody(Buffer& buffer, int32_t offset) override;
    void writeBody(Buffer& buffer) const override;
    bool isApplied() override;
    void apply() override;
    void rollback() override;
    bool isWellFormed() const override { return isStoragePage(_pageNumber); }

    uint32_t pageNumber() const { return _pageNumber; }
    const uint8_t* header() const { return _header; }

private:
    Page* _page = nullptr;
    uint32_t _pageNumber = 0;
    uint8_t _header[128] = {};
    bool _headerOnly = false;
    bool _wholePage = false;
};
