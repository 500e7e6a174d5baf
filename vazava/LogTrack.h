#pragma once

#include <cstdint>
#include <string>

#include "basekit/DateTime.h"
#include "vazava/IRecordable.h"
#include "vazava/Track.h"
#include "vazava/pager/CircularPage.h"

class Exception;

// One part of a log line (64 bytes): up to 47 characters with the line's number, time and level.
class LogElement : public ISerializable {
public:
    static constexpr uint32_t RecordSize = 64;
    static constexpr uint32_t TextSize = 48;

    LogElement() = default;
    LogElement(uint32_t sequence, const DateTime& time, uint16_t level, uint16_t part, const std::string& text);

    int32_t getSerializedSize() const override { return RecordSize; }
    void deserializeAt(Buffer& buffer, int32_t offset) override;
    void deserialize(Buffer& buffer) override;
    void serializeAt(Buffer& buffer, int32_t offset) const override;
    void serialize(Buffer& buffer) const override;

    uint32_t sequence = 0;
    DateTime dateTime;
    uint16_t level = 0;
    uint16_t part = 0;
    char text[TextSize] = {};
};

// The storage's own log ("LOG "): one ring page whose oldest records make room for new ones.
class LogTrack : public Track {
public:
    static constexpr uint32_t PartLength = 47;

    const PageType& pageType() const override { return PageType::Log; }
    uint32_t itemSize() const override { return LogElement::RecordSize; }
    void init(Storage* storage, bool write, uint32_t pageNumber) override;
    bool close(bool flush) override;
    // Saves the ring under its lock, which the lines' writers hold while they append.
    void flush() override;

    void log(uint16_t level, const std::string& text);
    // "[class] message text" at level 2.
    void log(const Exception& exception, const std::string& text);
    CircularPage& ring() { return _ring; }
    uint32_t sequence() const { return _sequence; }

private:
    CircularPage _ring;
    uint32_t _sequence = 0;
    // A line is being stored: lines that the page request logs on its way go to the debug output only.
    bool _logging = false;
};
