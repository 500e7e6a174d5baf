#pragma once

#include <cstdint>

#include "basekit/Date.h"

// A calendar date with the first and last media ID recorded on it.
class RecordedDate {
public:
    RecordedDate(const Date& date, uint64_t firstMediaID, uint64_t lastMediaID)
        : _date(date), _firstMediaID(firstMediaID), _lastMediaID(lastMediaID) {}
    RecordedDate(const Date& date, uint64_t mediaID) : RecordedDate(date, mediaID, mediaID) {}

    const Date& date() const { return _date; }
    uint64_t firstMediaID() const { return _firstMediaID; }
    uint64_t lastMediaID() const { return _lastMediaID; }

private:
    Date _date;
    uint64_t _firstMediaID;
    uint64_t _lastMediaID;
};
