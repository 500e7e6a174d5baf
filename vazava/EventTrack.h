#pragma once

#include <cstdint>
#include <list>
#include <map>

#include "basekit/BitMask32.h"
#include "basekit/Date.h"
#include "basekit/Interval.h"
#include "basekit/thread/Mutex.h"
#include "vazava/EventElement.h"
#include "vazava/PageTimeIndex.h"
#include "vazava/Track.h"

// The request of a section search of events.
struct EventQuery {
    Interval interval{DateTime::invalid(), DateTime::invalid()};
    BitMask32 channels{0xFFFFFFFFu};
    BitMask32 types{0xFFFFFFFFu};
    uint32_t maxSize = 0;
    // Where a continued search resumes.
    uint64_t from = 0;
    // Non-zero: keys downwards from each date's last event ("Next Item Search").
    uint8_t direction = 0;
    EventElement lastElement;
};

// The storage's events ("EVNT"), with the calendar of dates that hold events and the section search.
class EventTrack : public Track {
public:
    const PageType& pageType() const override { return PageType::Event; }
    uint32_t itemSize() const override { return EventElement::RecordSize; }
    void init(Storage* storage, bool write, uint32_t lastPage) override;
    bool close(bool flush) override;
    void overwrite(uint64_t before) override;
    void truncateAfter(uint64_t key, IRecordable& scratch) override;
    PagePosition write(const IRecordable& element) override;

    // The events of one recording section that match the query; continuous resumes behind the last
    // result of the previous search of the series.
    void elements(const EventQuery& query, uint32_t sectionID, std::list<EventElement>& results, bool continuous,
                  bool& limitReached);
    void elementsBeforeOrEqual(uint64_t start, uint64_t stop, bool continuous, const EventQuery& query,
                               std::list<EventElement>& results, bool& limitReached);
    void elementsAfterOrEqual(uint64_t start, uint64_t stop, bool continuous, const EventQuery& query,
                              std::list<EventElement>& results, bool& limitReached);
    // Every date holding an event with the media ID of its last event; dates already present keep theirs.
    void calendar(std::map<Date, uint64_t>& out);
    PagePosition findPositionBeforeOrEqual(Page& scratch, uint64_t key, EventElement& out) {
        return _pageTimeIndex.findPositionBeforeOrEqual(scratch, key, out);
    }
    PagePosition findPositionAfterOrEqual(Page& scratch, uint64_t key, EventElement& out) {
        return _pageTimeIndex.findPositionAfterOrEqual(scratch, key, out);
    }
    // The events' timeline positions on the old page move to the new one, newest first, up to the first
    // event on the stop page.
    void changeTimelineInfo(uint32_t oldPage, uint32_t newPage, uint32_t stopPage);
    static Interval dayInterval(const Date& date);
    static const char* typeText(uint8_t type);
    // The channel rule of a search: an event without channels, or one sharing a channel with the query.
    static bool matchesChannels(const EventElement& element, const BitMask32& channels);

private:
    void makeCalendar();
    void updateCalendar(const Date& date, uint64_t id);
    void trimCalendar(uint64_t before);
    bool calendarEmpty();

    std::map<Date, uint64_t> _calendar;
    Mutex _mutex;
    PageTimeIndex _pageTimeIndex;
};
