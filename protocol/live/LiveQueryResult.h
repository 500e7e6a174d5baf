#pragma once

#include <cstdint>
#include <vector>

#include "basekit/BitMask32.h"
#include "basekit/DateTime.h"
#include "basekit/Interval.h"
#include "basekit/Time.h"
#include "protocol/INetStruct.h"

// What a live query (packet 0x111) asks for.
enum LiveQueryType : uint32_t {
    LIVE_QUERY_EVENT_LIST = 0,
    LIVE_QUERY_RECORDING_INTERVAL = 1,
    LIVE_QUERY_STORAGE_SPACE = 2,
    LIVE_QUERY_TIME_ZONE = 3,
    LIVE_QUERY_REBOOT_TIME = 4,
};

// A query result (packet 0x112): the error code and query type come first in the packet and are read by
// the analyzer; read and write cover the rest, the common part (interval, camera mask, count) and the
// part of the query type.
class LiveQueryResult : public INetStruct {
public:
    LiveQueryResult(uint32_t errorCode, uint32_t queryType) : _errorCode(errorCode), _queryType(queryType) {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint32_t errorCode() const { return _errorCode; }
    uint32_t queryType() const { return _queryType; }
    const Interval& interval() const { return _interval; }
    BitMask32 cameraMask() const { return _cameraMask; }
    uint32_t count() const { return _count; }

protected:
    Interval _interval{DateTime(), DateTime()};
    BitMask32 _cameraMask{0};
    uint32_t _count = 0;

private:
    uint32_t _errorCode;
    uint32_t _queryType;
};

// A refused query: only its interval follows.
class ErrorLiveQueryResult : public LiveQueryResult {
public:
    using LiveQueryResult::LiveQueryResult;

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;
};

// count entries of two carried words and a time, in arrival order.
class EventListLiveQueryResult : public LiveQueryResult {
public:
    struct Entry {
        uint32_t first = 0;
        uint32_t second = 0;
        DateTime time;
    };
    static constexpr int32_t kEntrySize = 16;

    EventListLiveQueryResult() : LiveQueryResult(0, LIVE_QUERY_EVENT_LIST) {}

    // A count larger than the bytes received can hold is refused before any entry is read.
    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    const std::vector<Entry>& entries() const { return _entries; }

private:
    std::vector<Entry> _entries;
};

class RecordingIntervalLiveQueryResult : public LiveQueryResult {
public:
    RecordingIntervalLiveQueryResult() : LiveQueryResult(0, LIVE_QUERY_RECORDING_INTERVAL) {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    const Interval& recorded() const { return _recorded; }

private:
    Interval _recorded{DateTime(), DateTime()};
};

class StorageSpaceLiveQueryResult : public LiveQueryResult {
public:
    StorageSpaceLiveQueryResult() : LiveQueryResult(0, LIVE_QUERY_STORAGE_SPACE) {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint64_t firstSize() const { return _sizes[0]; }
    uint64_t secondSize() const { return _sizes[1]; }

private:
    uint64_t _sizes[2] = {};
};

// The recorder's time zone and its daylight-saving rules (three carried bytes and a time each).
class TimeZoneLiveQueryResult : public LiveQueryResult {
public:
    struct Rule {
        uint8_t bytes[3] = {};
        Time time;
    };

    TimeZoneLiveQueryResult() : LiveQueryResult(0, LIVE_QUERY_TIME_ZONE) {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint32_t zone() const { return _zone; }
    bool daylightSaving() const { return _daylightSaving; }
    const Rule& startRule() const { return _start; }
    const Rule& endRule() const { return _end; }

private:
    uint32_t _zone = 0;
    bool _daylightSaving = false;
    Rule _start;
    Rule _end;
};

class RebootTimeLiveQueryResult : public LiveQueryResult {
public:
    RebootTimeLiveQueryResult() : LiveQueryResult(0, LIVE_QUERY_REBOOT_TIME) {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    const DateTime& rebootTime() const { return _rebootTime; }

private:
    DateTime _rebootTime;
};
