/*
 * Reads and writes the bodies of live query results, field by field in wire order, so each write
 * has to mirror its read. The base class handles the interval, camera mask and count that open a
 * successful result, and most subclasses call it before handling their own part. Error code and
 * query type are never touched here, because they are set at construction.
 */
#include "protocol/live/LiveQueryResult.h"

#include "basekit/BufferException.h"
#include "basekit/ByteBuffer.h"

void LiveQueryResult::read(ByteBuffer& buffer) {
    _interval = buffer.getInterval();
    _cameraMask = buffer.getBitMask32();
    _count = static_cast<uint32_t>(buffer.getInt());
}

void LiveQueryResult::write(ByteBuffer& buffer) const {
    buffer.putInterval(_interval);
    buffer.putBitMask32(_cameraMask);
    buffer.putInt(static_cast<int32_t>(_count));
}

// Does not call the base read, since a refusal carries no mask or count; both keep their initial
// zeros.
void ErrorLiveQueryResult::read(ByteBuffer& buffer) {
    _interval = buffer.getInterval();
}

void ErrorLiveQueryResult::write(ByteBuffer& buffer) const {
    buffer.putInterval(_interval);
}

void EventListLiveQueryResult::read(ByteBuffer& buffer) {
    LiveQueryResult::read(buffer);
    // The count comes from the packet, so it is checked before it sizes the reserve. The product
    // is taken in 64 bits: 3 entries need 48 bytes, while 0x10000000 entries would wrap to 0 in 32
    // bits.
    if (static_cast<uint64_t>(_count) * kEntrySize > static_cast<uint64_t>(buffer.remaining())) {
        throw BufferException("BufferException", __FILE__, __LINE__, __PRETTY_FUNCTION__, buffer.position(),
                              static_cast<int64_t>(_count) * kEntrySize, buffer.limit());
    }
    // Clearing lets the same object be read again without keeping entries of the previous result.
    _entries.clear();
    _entries.reserve(_count);
    for (uint32_t i = 0; i < _count; ++i) {
        Entry entry;
        entry.first = static_cast<uint32_t>(buffer.getInt());
        entry.second = static_cast<uint32_t>(buffer.getInt());
        entry.time = buffer.getDateTime();
        _entries.push_back(entry);
    }
}

void EventListLiveQueryResult::write(ByteBuffer& buffer) const {
    buffer.putInterval(_interval);
    buffer.putBitMask32(_cameraMask);
    // The count is taken from the list rather than from _count, so it matches the entries that
    // follow.
    buffer.putInt(static_cast<int32_t>(_entries.size()));
    for (const Entry& entry : _entries) {
        buffer.putInt(static_cast<int32_t>(entry.first));
        buffer.putInt(static_cast<int32_t>(entry.second));
        buffer.putDateTime(entry.time);
    }
}

void RecordingIntervalLiveQueryResult::read(ByteBuffer& buffer) {
    LiveQueryResult::read(buffer);
    _recorded = buffer.getInterval();
}

void RecordingIntervalLiveQueryResult::write(ByteBuffer& buffer) const {
    LiveQueryResult::write(buffer);
    buffer.putInterval(_recorded);
}

void StorageSpaceLiveQueryResult::read(ByteBuffer& buffer) {
    LiveQueryResult::read(buffer);
    for (uint64_t& size : _sizes) {
        size = static_cast<uint64_t>(buffer.getLong());
    }
}

void StorageSpaceLiveQueryResult::write(ByteBuffer& buffer) const {
    LiveQueryResult::write(buffer);
    for (uint64_t size : _sizes) {
        buffer.putLong(static_cast<int64_t>(size));
    }
}

void TimeZoneLiveQueryResult::read(ByteBuffer& buffer) {
    LiveQueryResult::read(buffer);
    _zone = static_cast<uint32_t>(buffer.getInt());
    _daylightSaving = buffer.getBool();
    // The start rule precedes the end rule on the wire, in the same layout.
    for (Rule* rule : {&_start, &_end}) {
        buffer.getBytes(rule->bytes, 3);
        rule->time = buffer.getTime();
    }
}

void TimeZoneLiveQueryResult::write(ByteBuffer& buffer) const {
    LiveQueryResult::write(buffer);
    buffer.putInt(static_cast<int32_t>(_zone));
    buffer.putBool(_daylightSaving);
    for (const Rule* rule : {&_start, &_end}) {
        buffer.putBytes(rule->bytes, 3);
        buffer.putTime(rule->time);
    }
}

void RebootTimeLiveQueryResult::read(ByteBuffer& buffer) {
    LiveQueryResult::read(buffer);
    _rebootTime = buffer.getDateTime();
}

void RebootTimeLiveQueryResult::write(ByteBuffer& buffer) const {
    LiveQueryResult::write(buffer);
    buffer.putDateTime(_rebootTime);
}
