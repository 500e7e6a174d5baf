#pragma once

#include <cstdint>

#include "basekit/Buffer.h"
#include "basekit/ISerializable.h"
#include "basekit/IStringConvertable.h"

class Storage;

// The kinds of journal record, the first 16 bits of every record.
enum TransactionLogKind : uint32_t {
    FlushPageLog = 1,
    ExtractFreePageLog = 2,
    AppendFreePageLog = 3,
    UpdateTrackLastLog = 4,
    UpdateTrackFirstLog = 5,
    DeleteTrackLog = 6,
    AppendFreePageIntervalLog = 7,
    ChangePageLinkLog = 8,
};

// One structural change of a storage as a journal record: a 16-bit kind, then a body of its own. A
// record writes itself, reads itself back, applies its change, tells whether the change is on disk and
// undoes it. The kinds are built by the transactions.
class TransactionLog : public IStringConvertable, public ISerializable {
public:
    TransactionLog(uint16_t kind, Storage* storage) : _kind(kind), _storage(storage) {}

    // The record at the offset of a journal, read back; null when the kind is unknown or the record does
    // not lie whole inside the buffer. The caller owns the record.
    static TransactionLog* create(Storage* storage, Buffer& buffer, int32_t offset, int32_t limit);

    virtual uint32_t bodySize() const = 0;
    virtual void readBody(Buffer& buffer, int32_t offset) = 0;
    virtual void writeBody(Buffer& buffer) const = 0;
    virtual bool isApplied() = 0;
    virtual void apply() = 0;
    virtual void rollback() = 0;
    // Whether the values read back can be acted on: pages inside the storage, ranges in order.
    virtual bool isWellFormed() const = 0;

    int32_t getSerializedSize() const override { return static_cast<int32_t>(bodySize()) + 2; }
    void deserializeAt(Buffer& buffer, int32_t offset) override {
        _kind = static_cast<uint16_t>(buffer.getInt16At(offset));
        readBody(buffer, offset + 2);
    }
    void deserialize(Buffer& buffer) override { deserializeAt(buffer, buffer.position()); }
    void serializeAt(Buffer& buffer, int32_t offset) const override {
        const int32_t position = buffer.position();
        buffer.setPosition(offset);
        serialize(buffer);
        buffer.setPosition(position);
    }
    void serialize(Buffer& buffer) const override {
        buffer.putInt16(static_cast<int16_t>(_kind));
        writeBody(buffer);
    }

    uint16_t kind() const { return static_cast<uint16_t>(_kind); }
    Storage* storage() const { return _storage; }

protected:
    // A page number of the storage (1 to the page count).
    bool isStoragePage(uint32_t page) const;
    // The storage log line (information, flushed).
    void log(const char* text) const;

private:
    uint32_t _kind;
    Storage* _storage;
};
