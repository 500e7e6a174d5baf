// The searches of the local playback client, answered from the storage on the caller's thread and posted
// to the client's window as the recorder's replies are.
#include <algorithm>
#include <list>
#include <map>
#include <memory>
#include <set>

#include "platform/ui/Window.h"
#include "protocol/playback/EventListRequest.h"
#include "protocol/playback/IPlaybackListener.h"
#include "protocol/playback/PlaybackMessages.h"
#include "vazava/RecordingSegment.h"
#include "vazava/StorageGroup.h"
#include "vazava/playback/LocalPlaybackClient.h"

namespace {

// Event types of the storage against the event kinds of the lists (bit n of a kind set is type n).
struct EventKind {
    // The type number is also the bit position in the search mask, so it must stay below 32.
    uint8_t type;
    uint32_t kind;
};
// Read in both directions: typeMaskOf turns requested kinds into storage types, kindOf turns a
// found type into the kind shown in the list. A new type needs just one row here.
constexpr EventKind kEventKinds[] = {
    {1, EVENT_VIDEO_LOSS}, {2, EVENT_MOTION},         {3, EVENT_SENSOR},    {4, EVENT_TEXT_IN},
    {5, EVENT_PANIC},      {6, EVENT_GRAVITY_SENSOR}, {7, EVENT_IP_CAMERA},
};

// Example: EVENT_MOTION and EVENT_PANIC are types 2 and 5, giving 4 + 32 = 36. Kinds that are not
// in the table add no bit.
uint32_t typeMaskOf(uint32_t kinds) {
    uint32_t mask = 0;
    for (const EventKind& entry : kEventKinds) {
        if (kinds & entry.kind) {
            mask |= 1u << entry.type;
        }
    }
    return mask;
}

uint8_t kindOf(uint8_t type) {
    for (const EventKind& entry : kEventKinds) {
        if (entry.type == type) {
            return static_cast<uint8_t>(entry.kind);
        }
    }
    // A type outside the table becomes kind 0; postEvents still lists such an event.
    return 0;
}

bool isOpenEnd(const DateTime& time) {
    return time == DateTime() || time == DateTime::invalid();
}

// Event and text-in searches set this as the playback interval, which lifts any bounds an earlier
// request left there.
const Interval kOpenInterval{DateTime(), DateTime()};

} // namespace

void LocalPlaybackClient::requestRecordingCalendar() {
    // The atomic pointer is read once and used throughout. Without a source the method returns
    // silently and no reply is posted.
    StorageGroup* storage = _storage;
    if (storage == nullptr) {
        return;
    }
    DateSet days;
    storage->recordingDays(days);
    postDateSet(days, sessionHandle(), WM_PLAYBACK_RECORDING_CALENDAR);
}

void LocalPlaybackClient::requestEventCalendar() {
    StorageGroup* storage = _storage;
    if (storage == nullptr) {
        return;
    }
    std::map<Date, uint64_t> calendar;
    storage->eventCalendar(calendar);
    DateSet days;
    // The list needs only the days, so the number of events per day is dropped.
    for (const auto& [day, count] : calendar) {
        days.insert(day);
    }
    postDateSet(days, sessionHandle(), WM_PLAYBACK_EVENT_CALENDAR);
}

void LocalPlaybackClient::requestTextInCalendar() {
    StorageGroup* storage = _storage;
    if (storage == nullptr) {
        return;
    }
    DateSet days;
    storage->textInCalendar(days);
    postDateSet(days, sessionHandle(), WM_PLAYBACK_TEXT_IN_CALENDAR);
}

void LocalPlaybackClient::requestRecordingTimeTable(const Interval& interval, const BitMask32& channels) {
    StorageGroup* storage = _storage;
    if (storage == nullptr) {
        return;
    }
    // The asked interval also becomes the bound for later deliveries, unlike in the calendar
    // requests, which leave it alone.
    setPlaybackInterval(interval);
    std::vector<RecordingSegment> segments;
    storage->segments(channels, interval, segments);
    TimeTable table;
    for (const RecordingSegment& segment : segments) {
        table.emplace_back(segment.sectionID, segment.interval, segment.mask);
    }
    postTimeTable(table, sessionHandle());
}

void LocalPlaybackClient::requestSectionList(const Interval& interval, const BitMask32& channels) {
    StorageGroup* storage = _storage;
    if (storage == nullptr) {
        return;
    }
    SectionIds sections;
    storage->sectionsWithRecording(channels, interval, sections);
    // This reply is a direct call on the caller's thread, not a posted message; without a listener
    // the result is dropped.
    if (IPlaybackListener* current = listener()) {
        current->playbackSectionList(0, channels, interval, sections);
    }
}

// ---- Event list

void LocalPlaybackClient::requestEventList(const EventListRequest& request) {
    if (_storage.load() == nullptr) {
        return;
    }
    setPlaybackInterval(kOpenInterval);
    // Starts from a fresh query so that no anchor from an earlier list remains. The continue
    // request reuses this query and changes only size and direction.
    _eventSearch = EventQuery();
    _eventSearch.interval = request.interval;
    _eventSearch.channels = request.channels;
    _eventSearch.types = BitMask32(typeMaskOf(request.eventTypes));
    _eventSearch.maxSize = request.maxItemCount;
    // The highest possible ID, so that the first page is not limited by a starting event.
    _eventSearch.from = ~uint64_t{0};
    _eventSearch.direction = 1;
    searchEvents(true);
}

void LocalPlaybackClient::requestEventListContinue(uint32_t maxItemCount, bool forward) {
    if (_storage.load() == nullptr) {
        return;
    }
    _eventSearch.maxSize = maxItemCount;
    _eventSearch.direction = forward ? 1 : 0;
    searchEvents(false);
}

// Runs one search and moves the page anchors: the ID, section and element of the first and last
// event shown. They are what the next continue request starts from, so they must be updated before
// postEvents, which reads them as well.
void LocalPlaybackClient::searchEvents(bool firstPage) {
    StorageGroup* storage = _storage;
    const bool forward = _eventSearch.direction != 0;
    uint32_t section = 0;
    if (!firstPage) {
        // Backward goes on from the last event of the page, forward from its first.
        const EventElement& anchor = forward ? _firstEvent : _lastEvent;
        _eventSearch.from = forward ? _firstEventID : _lastEventID;
        _eventSearch.lastElement = anchor;
        section = forward ? _firstEventSection : _lastEventSection;
    }
    std::list<EventElement> events;
    bool done = false;
    storage->eventElements(_eventSearch, section, events, false, done);
    if (!events.empty()) {
        _firstEvent = events.front();
        _firstEventID = _firstEvent.mediaID();
        _firstEventSection = _firstEvent.recordingSectionID();
        _lastEvent = events.back();
        _lastEventID = _lastEvent.mediaID();
        _lastEventSection = _lastEvent.recordingSectionID();
        if (firstPage) {
            // Taken from the first page only; later pages compare with it to tell whether they
            // have a previous page.
            _newestEventWord = _lastEventSection;
            _newestEventID = _lastEventID;
        }
    } else if (!firstPage) {
        // Nothing further: the anchors close up by one event.
        if (forward) {
            _lastEvent = _firstEvent;
            // Example: if the page began at ID 10 and forward finds nothing, the last ID becomes
            // 9, and a later backward search starts there. In the other direction, a last ID of 19
            // makes the first ID 20.
            _lastEventID = _firstEventID - 1;
            _lastEventSection = _firstEventSection;
        } else {
            _firstEvent = _lastEvent;
            _firstEventID = _lastEventID + 1;
            _firstEventSection = _lastEventSection;
        }
    }
    // Posted even when nothing was found, so the window gets an answer to its request.
    postEvents(events, firstPage, forward);
}

void LocalPlaybackClient::postEvents(const std::list<EventElement>& events, bool firstPage, bool forward) {
    auto list = std::make_unique<EventList>();
    for (const EventElement& event : events) {
        EventEntry entry;
        entry.kind = kindOf(event.type());
        entry.carried = event.eventID();
        entry.channels = event.channel();
        entry.time = event.dateTime();
        entry.eventId = event.mediaID();
        entry.position = MediaPosition(event.recordingSectionID(), event.timelinePosition().number(),
                                       event.timelinePosition().offset());
        list->entries.push_back(entry);
    }
    if (!events.empty()) {
        // With 19 as the newest ID in the same section, a page ending at 9 has a previous page,
        // while the first page, ending at 19 itself, has none.
        list->hasPrevious = _lastEventSection != _newestEventWord || _lastEventID < _newestEventID;
        // A full page suggests more: 10 events for a maximum of 10 set the flag, 7 do not. If the
        // count fitted exactly, the next request comes back empty and clears it. After going
        // backward there is a next page, the one just left.
        list->hasNext = !forward || events.size() == _eventSearch.maxSize;
    } else {
        // An empty first page has nothing before it; an empty forward continuation still has the
        // page it came from.
        list->hasPrevious = !firstPage && forward;
        list->hasNext = false;
    }
    // The list moves into the message, so it must not be touched after this call.
    platform::ui::postCell(window(), WM_PLAYBACK_EVENT_LIST,
                           static_cast<platform::ui::WPARAM>(sessionHandle()), std::move(list));
}

// ---- Text-in list

void LocalPlaybackClient::requestTextInList(const Interval& interval, const std::vector<std::string>& texts,
                                            bool ignoreCase, uint32_t maxItemCount) {
    StorageGroup* storage = _storage;
    if (storage == nullptr) {
        return;
    }
    setPlaybackInterval(kOpenInterval);
    // The results of the last search and its window go together; positions left from a longer list
    // would point past the new one.
    _textInResults.clear();
    _textInPageStart = 0;
    _textInNext = 0;
    Interval recorded{DateTime(), DateTime()};
    storage->recordingInterval(recorded);
    // Each missing end is replaced on its own by the recording's bound: with only a begin given,
    // the search runs from there to the end of the recording.
    const Interval search(isOpenEnd(interval.getBegin()) ? recorded.getBegin() : interval.getBegin(),
                          isOpenEnd(interval.getEnd()) ? recorded.getEnd() : interval.getEnd());
    std::list<TextInElement> found;
    storage->textInSearch(search, texts, ignoreCase, found);
    _textInResults.assign(found.begin(), found.end());
    // Puts the records in ID order for paging; records with equal IDs keep the order in which they
    // were found.
    std::stable_sort(
        _textInResults.begin(), _textInResults.end(),
        [](const TextInElement& a, const TextInElement& b) { return a.mediaID() < b.mediaID(); });
    postTextInWindow(maxItemCount, true);
}

void LocalPlaybackClient::requestTextInListContinue(uint32_t maxItemCount, bool forward) {
    if (_storage.load() == nullptr) {
        return;
    }
    postTextInWindow(maxItemCount, forward);
}

// Pages through the kept results without searching again. The current page is the range from
// _textInPageStart up to, but not including, _textInNext. Example with 25 results and a count of
// 10: forward shows 0 to 9, 10 to 19, then 20 to 24; backward from there shows 10 to 19 again.
void LocalPlaybackClient::postTextInWindow(uint32_t count, bool forward) {
    const auto size = static_cast<uint32_t>(_textInResults.size());
    std::vector<const TextInElement*> page;
    if (forward) {
        // At the end of the results the start stays put, so going backward from the empty page
        // still works from the last page shown.
        if (_textInNext < size) {
            _textInPageStart = _textInNext;
        }
        while (page.size() < count && _textInNext < size) {
            page.push_back(&_textInResults[_textInNext++]);
        }
    } else {
        // The end of the new page is the start of the old one, so it has to be saved before the
        // loop moves the start down.
        _textInNext = _textInPageStart;
        while (page.size() < count && _textInPageStart > 0) {
            // Walks downward but inserts at the front, which keeps the page in ascending order.
            page.insert(page.begin(), &_textInResults[--_textInPageStart]);
        }
    }
    auto list = std::make_unique<TextInList>();
    list->hasPrevious = _textInPageStart != 0;
    list->hasNext = _textInNext < size;
    // The pointers refer into _textInResults, which must not change until the entries are filled.
    for (const TextInElement* record : page) {
        TextInEntry entry;
        entry.mediaId = record->mediaID();
        entry.jumpValue = record->sectionID();
        entry.time = record->dateTime();
        // The back link's page number and offset travel with the section ID above; the offset is
        // narrowed to 16 bits.
        entry.word = record->backLink().number();
        entry.half = static_cast<uint16_t>(record->backLink().offset());
        entry.channels = record->channelMask();
        entry.setText(record->text());
        list->entries.push_back(entry);
    }
    platform::ui::postCell(window(), WM_PLAYBACK_TEXT_IN_LIST,
                           static_cast<platform::ui::WPARAM>(sessionHandle()), std::move(list));
}
