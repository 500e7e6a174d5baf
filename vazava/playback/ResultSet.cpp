/*
 * Walks a storage's timeline in both directions and turns the place it reaches into a list of
 * elements that starts with the key frame a video frame depends on. Binding to a storage comes
 * first; it sets up the timeline cursor and the page slots that the other calls use. Searches by
 * time or media ID ask the recording table for a starting position and then scan elements from
 * there. Steps and jumps share the cursor and a map from channel mask to the stream whose key
 * frame was last remembered, which decides whether a frame must bring its group along. The read
 * methods then follow an element's media position to its record and compare the two before
 * reporting success.
 */
#include "vazava/playback/ResultSet.h"

#include <cinttypes>
#include <cstring>

#include "basekit/DebugOutput.h"
#include "basekit/FormatableBuffer.h"
#include "vazava/RecordingTable.h"
#include "vazava/RecordingTableElement.h"
#include "vazava/Storage.h"
#include "vazava/pager/PageSnapshot.h"
#include "vazava/pager/SuperBlock.h"
#include "vazava/pager/TrackListItem.h"
#include "vazava/playback/ScanYield.h"
#include "vazava/util/TrackIterator.h"
#include "vazava/util/SourceName.h"

namespace {

// A macro and not a function, so that __func__ and __LINE__ name the place that stopped.
#define LOG_STOP(reason) debugPrintln("[%s,%s,%d] stopReason : %d", sourceName(__FILE__), __func__, __LINE__, (reason))

// Lets jumpTo() find the next table entry of whatever channel.
const BitMask32 AllChannels{0xFFFFFFFFu};

// A default-constructed DateTime counts as null.
bool isNull(const DateTime& time) { return time.equals(DateTime()); }

bool isVideo(const TimelineElement& element) { return element.mediaType() == 0; }

// An interval whose null begin or end leaves that side open. The open sides are found once: scans test
// every element they pass.
class TimeWindow {
public:
    // The window keeps references into the interval, so the interval must outlive it. The open
    // flags are computed from those references, which works because _begin and _end are declared
    // ahead of the flags and are therefore bound first.
    explicit TimeWindow(const Interval& interval)
        : _begin(interval.getBegin()), _end(interval.getEnd()), _openBegin(isNull(_begin)), _openEnd(isNull(_end)) {}

    // Both limits belong to the window here, while endsAfter() leaves the end out. With an
    // interval from 10:00 to 10:05, a frame at exactly 10:05 passes contains() but fails
    // endsAfter().
    bool isBefore(const DateTime& time) const { return !_openBegin && time < _begin; }
    bool isAfter(const DateTime& time) const { return !_openEnd && _end < time; }
    bool contains(const DateTime& time) const { return !isBefore(time) && !isAfter(time); }
    // Earlier than the end; always true for an open end.
    bool endsAfter(const DateTime& time) const { return _openEnd || time < _end; }

private:
    const DateTime& _begin;
    const DateTime& _end;
    bool _openBegin;
    bool _openEnd;
};

} // namespace

// Calling close() earlier does no harm, since a second close finds no media page and does nothing.
ResultSet::~ResultSet() { close(); }

bool ResultSet::initToBegin(Storage* storage, bool keyFrameOnlyChains) {
    return bind(storage, keyFrameOnlyChains, false);
}

bool ResultSet::initToEnd(Storage* storage, bool keyFrameOnlyChains) {
    return bind(storage, keyFrameOnlyChains, true);
}

// Drops the former binding, then points the four page slots at the new storage's super block and
// cache. The storage is kept as a plain pointer and must outlive its use here. Without a timeline
// track the result is false, yet the slots stay bound and the timeline is initialised with page 0.
bool ResultSet::bind(Storage* storage, bool keyFrameOnlyChains, bool atEnd) {
    close();
    _storage = storage;
    for (Page* slot : {&_mediaPageA, &_mediaPageB, &_textInPage, &_dataPage}) {
        slot->setContext(storage->superBlock());
        slot->setCache(storage->pageCache());
    }
    _mediaPage = &_mediaPageA;
    // Stream IDs remembered from the former storage say nothing about this one; a chance match
    // would let a frame go out without its key frame.
    _keyStreams.clear();
    _keyFrameOnlyChains = keyFrameOnlyChains;
    TrackListItem item;
    if (!storage->findTrackInfo(PageType::Timeline, item)) {
        _timeline.init(storage, false, 0);
        return false;
    }
    _timeline.init(storage, false, atEnd ? item.lastPage() : item.firstPage());
    return atEnd ? _timeline.seekToPageLast() : _timeline.seekToPageFirst();
}

// A non-null _mediaPage marks the set as bound, so that pointer is cleared last and guards against
// a repeated close. The remembered key frames stay until the next bind() or seek().
ResultSet* ResultSet::close() {
    if (_mediaPage != nullptr) {
        _timeline.close(true);
        for (Page* slot : {&_mediaPageA, &_mediaPageB, &_textInPage, &_dataPage}) {
            slot->unload();
        }
        _mediaPage = nullptr;
    }
    return this;
}

// Keeps one stream per exact channel mask; a newer key frame on the same mask replaces the older
// entry.
void ResultSet::rememberKeyFrame(const TimelineElement& element) {
    if (isVideo(element)) {
        _keyStreams[element.mask().getFlags()] = element.streamID();
    }
}

// True for a video frame that depends on a key frame not remembered for its mask. After the key
// frame of stream 7, frame 3 of stream 7 needs nothing, but frame 3 of stream 8 on the same mask
// does. Sequence 0 is a key frame itself and so needs none.
bool ResultSet::needsKeyFrame(const TimelineElement& element) const {
    if (!isVideo(element) || element.sequence() == 0) {
        return false;
    }
    const auto found = _keyStreams.find(element.mask().getFlags());
    return found == _keyStreams.end() || found->second != element.streamID();
}

// Without a current page the last known section stays in place.
void ResultSet::updateSectionID() {
    Page* page = _timeline.currentPage();
    if (page != nullptr) {
        _sectionID = page->linkTag();
    }
}

// Follows the links from a frame back to its key frame and puts the predecessors in front of the
// list; the element itself is left for the caller to append. For sequence 3 it reads 2, 1 and 0,
// so the list becomes 0, 1, 2, or just 0 with key-frame-only chains. On failure the list may
// already hold part of the chain.
bool ResultSet::collectFromKeyFrame(const TimelineElement& element, ElementList& list) {
    // Only video frames form groups; other elements stand alone.
    if (!isVideo(element)) {
        updateSectionID();
        return true;
    }
    Page page(_storage->superBlock(), _storage->pageCache());
    TimelineElement later = element;
    for (uint32_t step = element.sequence(); step > 0; --step) {
        // The position stored in a video element is that of its predecessor, not its own.
        const PagePosition& position = later.position();
        if (!_storage->superBlock()->isValidPosition(position)) {
            debugPrintln("INVALID POSITION: (%u, %u)", position.number(), position.offset());
            return false;
        }
        TimelineElement earlier;
        if (!_timeline.readAt(page, position, earlier)) {
            return false;
        }
        // Each link must lead to the frame numbered exactly one lower, in the same stream and on
        // the same mask. Anything else means the group is no longer complete and cannot be used.
        if (earlier.sequence() + 1 != later.sequence() || earlier.streamID() != later.streamID() ||
            !earlier.mask().equals(later.mask())) {
            return false;
        }
        if (!_keyFrameOnlyChains || earlier.sequence() == 0) {
            list.insert(list.begin(), earlier);
        }
        later = earlier;
    }
    // After the loop this is the key frame, or the element itself if its sequence was already 0.
    rememberKeyFrame(later);
    updateSectionID();
    return true;
}

// Appends the element under the cursor, preceded by its group, without stepping. The position is
// written on success only.
bool ResultSet::current(ElementList& list, PagePosition& position) {
    TimelineElement element;
    int32_t status = 0;
    if (!_timeline.current(element, status)) {
        LOG_STOP(status);
        return false;
    }
    if (!collectFromKeyFrame(element, list)) {
        return false;
    }
    list.push_back(element);
    position = _timeline.position();
    return true;
}

bool ResultSet::currentElement(TimelineElement& element, PagePosition& position) {
    int32_t status = 0;
    if (!_timeline.current(element, status)) {
        LOG_STOP(status);
        return false;
    }
    position = _timeline.position();
    return true;
}

// Steps one element forward. If the page reached holds nothing for the wanted channels, the
// recording table supplies a later position, which saves reading the page element by element. The
// element returned can still belong to another channel, since only the page's combined mask is
// tested, so callers check its mask themselves. An empty mask turns the skipping off.
bool ResultSet::next(const BitMask32& mask, TimelineElement& element, PagePosition& position, int32_t& stopReason) {
    if (!isOpen()) {
        stopReason = PositionInvalid;
        return false;
    }
    if (!_timeline.next(element, stopReason)) {
        LOG_STOP(stopReason);
        return false;
    }
    Page* page = _timeline.currentPage();
    if (page != nullptr && !BitMask32(page->elementMask()).overlaps(mask) && !mask.isEmpty()) {
        RecordingTableElement found;
        if (!_storage->recordingTable().searchForward(page->lastItemID(), mask, found, true)) {
            stopReason = NothingFurther;
            LOG_STOP(stopReason);
            return false;
        }
        if (!_timeline.seek(found.position())) {
            stopReason = PositionInvalid;
            LOG_STOP(stopReason);
            return false;
        }
        if (!_timeline.current(element, stopReason)) {
            LOG_STOP(stopReason);
            return false;
        }
    }
    // Only key frames of the wanted channels are remembered; otherwise later frames would count as
    // covered by a key frame the caller had not asked for.
    if (element.mask().overlaps(mask) && isVideo(element) && element.sequence() == 0) {
        rememberKeyFrame(element);
    }
    position = _timeline.position();
    updateSectionID();
    return true;
}

// Steps forward until there is something to deliver. A frame that lacks its key frame gets the
// whole group from current(), which appends the frame too, hence the early return. If the group is
// broken, the partial list is cleared and the next element is tried. Elements of other channels
// are returned alone.
bool ResultSet::next(const BitMask32& mask, ElementList& list, PagePosition& position, int32_t& stopReason) {
    TimelineElement element;
    if (!next(mask, element, position, stopReason)) {
        return false;
    }
    while (element.mask().overlaps(mask) && needsKeyFrame(element)) {
        debugPrintln("ResultSet::next() NEED KEY=%u", element.streamID());
        if (current(list, position)) {
            return true;
        }
        list.clear();
        if (!next(mask, element, position, stopReason)) {
            return false;
        }
    }
    list.push_back(element);
    updateSectionID();
    return true;
}

// Mirror of the forward step: the table is searched backward from the first item of a page without
// wanted channels.
bool ResultSet::previous(const BitMask32& mask, TimelineElement& element, PagePosition& position,
                         int32_t& stopReason) {
    if (!isOpen()) {
        stopReason = PositionInvalid;
        return false;
    }
    if (!_timeline.previous(element, stopReason)) {
        LOG_STOP(stopReason);
        return false;
    }
    Page* page = _timeline.currentPage();
    if (page != nullptr && !BitMask32(page->elementMask()).overlaps(mask) && !mask.isEmpty()) {
        RecordingTableElement found;
        if (!_storage->recordingTable().searchBackward(page->firstItemID(), mask, found, true)) {
            stopReason = NothingFurther;
            LOG_STOP(stopReason);
            return false;
        }
        // The page found is entered at its last item, because a backward walk starting at the
        // entry's own position would miss the elements behind it.
        if (!_timeline.seek(found.position()) || !_timeline.seekToPageLast()) {
            stopReason = PositionInvalid;
            LOG_STOP(stopReason);
            return false;
        }
        if (!_timeline.current(element, stopReason)) {
            LOG_STOP(stopReason);
            return false;
        }
    }
    if (element.mask().overlaps(mask) && isVideo(element) && element.sequence() == 0) {
        rememberKeyFrame(element);
    }
    position = _timeline.position();
    updateSectionID();
    return true;
}

// With full chains each wanted video frame brings its whole group: stepping back to frame 3 yields
// 0, 1, 2, 3. With key-frame-only chains it yields 0, 3, or 3 alone while the key frame of its
// stream is remembered. Unlike next(), a broken group ends the call with PositionInvalid instead
// of trying another frame.
bool ResultSet::previous(const BitMask32& mask, ElementList& list, PagePosition& position, int32_t& stopReason) {
    TimelineElement element;
    if (!previous(mask, element, position, stopReason)) {
        return false;
    }
    if (isVideo(element) && element.mask().overlaps(mask) && (!_keyFrameOnlyChains || needsKeyFrame(element))) {
        if (!collectFromKeyFrame(element, list)) {
            stopReason = PositionInvalid;
            LOG_STOP(stopReason);
            return false;
        }
    }
    updateSectionID();
    list.push_back(element);
    return true;
}

// Forgetting the key frames makes the next dependent frame after a jump bring its own again.
bool ResultSet::seek(const PagePosition& position) {
    _keyStreams.clear();
    return _timeline.seek(position);
}

// Finds the first wanted video frame inside the interval and leaves the cursor on it. The table
// gives the start, and the scan relies on times rising along the timeline: the first element past
// the end settles that there is no match.
bool ResultSet::findFirstTimelineElement(uint32_t sectionID, const BitMask32& mask, const Interval& interval,
                                         TimelineElement& element, PagePosition& position) {
    RecordingTable& table = _storage->recordingTable();
    if (table.isEmpty()) {
        return false;
    }
    RecordingTableElement first;
    PagePosition tablePosition;
    if (!table.firstMatchingElement(sectionID, mask, interval, first, tablePosition, true)) {
        debugPrintln("[%s,%s,%d] no recording of the section", sourceName(__FILE__), __func__, __LINE__);
        return false;
    }
    if (!_timeline.seek(first.position())) {
        LOG_STOP(PositionInvalid);
        return false;
    }
    const TimeWindow window(interval);
    int32_t status = 0;
    ScanYield yieldSometimes;
    bool read = _timeline.current(element, status);
    while (read) {
        if (window.isAfter(element.dateTime())) {
            return false;
        }
        if (isVideo(element) && window.contains(element.dateTime()) && element.mask().overlaps(mask)) {
            position = _timeline.position();
            return true;
        }
        // Moves to the last element of the page that is still too early, so that the next() below
        // reads the first one that may fit. With times 1, 3, 5, 7 and a begin of 6, the cursor
        // goes from 1 to 5 and next() reads 7.
        if (window.isBefore(element.dateTime())) {
            passInPage(interval.getBegin(), true);
        }
        yieldSometimes();
        read = _timeline.next(element, status);
    }
    LOG_STOP(status);
    return false;
}

// Moves the cursor within its page by comparing only the times in the raw items. Forward it stops
// on the last item earlier than the time, backward on the first item not earlier, so one ordinary
// step then crosses the limit.
void ResultSet::passInPage(const DateTime& time, bool forward) {
    Page* page = _timeline.currentPage();
    const PagePosition& at = _timeline.position();
    // Offsets only make sense on the page the cursor is on, and an item size of 0 would keep the
    // loop on the same spot.
    if (page == nullptr || page->pageNumber() != at.number() || page->itemSize() == 0) {
        return;
    }
    const uint32_t size = page->itemSize();
    const uint32_t first = page->firstItemOffset();
    const uint32_t last = page->lastItemOffset();
    uint32_t offset = at.offset();
    while (forward ? offset < last : offset > first) {
        const uint32_t neighbour = forward ? offset + size : offset - size;
        const bool earlier = TimelineElement::dateTimeAt(page->buffer(), static_cast<int32_t>(neighbour)) < time;
        if (earlier != forward) {
            break;
        }
        offset = neighbour;
    }
    if (offset != at.offset()) {
        _timeline.seek(PagePosition(at.number(), offset));
    }
}

// Delivers the first wanted frame of the interval with its group. If the group is broken, it looks
// ahead for the next key frame that still lies in the interval and before the next table entry,
// and starts there instead.
bool ResultSet::jumpTo(uint32_t sectionID, const BitMask32& mask, const Interval& interval, ElementList& list,
                       PagePosition& position) {
    debugPrintln("SectionID : %u", sectionID);
    FormatableBuffer<64> channels;
    mask.toString(channels);
    debugPrintln("CH : %s", channels.getString());
    FormatableBuffer<128> span;
    interval.toString(span);
    debugPrintln("Interval : %s", span.getString());
    TimelineElement element;
    if (!findFirstTimelineElement(sectionID, mask, interval, element, position)) {
        return false;
    }
    _keyStreams.clear();
    if (collectFromKeyFrame(element, list)) {
        list.push_back(element);
        return true;
    }
    // The failed collection may have left part of the group in the list.
    list.clear();
    RecordingTableElement nextRun;
    if (!_storage->recordingTable().searchForward(element.mediaId(), AllChannels, nextRun, false)) {
        return false;
    }
    if (!_timeline.seek(position)) {
        return false;
    }
    const TimeWindow window(interval);
    int32_t status = 0;
    ScanYield yieldSometimes;
    bool read = _timeline.current(element, status);
    while (read && window.contains(element.dateTime())) {
        // Reaching the media ID of the next entry means the run has ended; a key frame from there
        // on belongs to other footage than the one found.
        if (element.mediaId() >= nextRun.mediaID()) {
            return false;
        }
        if (isVideo(element) && element.sequence() == 0 && element.mask().overlaps(mask)) {
            _keyStreams.clear();
            rememberKeyFrame(element);
            list.push_back(element);
            position = _timeline.position();
            return true;
        }
        yieldSometimes();
        read = _timeline.next(element, status);
    }
    return false;
}

// Searches backward from the end of the last matching recording for the last wanted frame strictly
// before the interval's end. Unlike jumpTo(), a broken group ends the search without trying
// another frame.
bool ResultSet::jumpToEnd(uint32_t sectionID, const BitMask32& mask, const Interval& interval, ElementList& list,
                          PagePosition& position) {
    RecordingTableElement end;
    if (!_storage->recordingTable().lastRecordingEnd(sectionID, mask, interval, end)) {
        return false;
    }
    if (!_timeline.seek(end.position())) {
        return false;
    }
    const TimeWindow window(interval);
    TimelineElement element;
    int32_t status = 0;
    ScanYield yieldSometimes;
    bool read = _timeline.current(element, status);
    while (read) {
        if (window.isBefore(element.dateTime())) {
            return false;
        }
        if (isVideo(element) && element.mask().overlaps(mask) && window.endsAfter(element.dateTime())) {
            position = _timeline.position();
            _keyStreams.clear();
            if (!collectFromKeyFrame(element, list)) {
                return false;
            }
            list.push_back(element);
            return true;
        }
        // The backward pass stops on the earliest item of the page not before the end. With times
        // 1, 3, 5, 7 and an end of 4, it goes from 7 to 5 and previous() reads 3.
        if (!window.endsAfter(element.dateTime())) {
            passInPage(interval.getEnd(), false);
        }
        yieldSometimes();
        read = _timeline.previous(element, status);
    }
    LOG_STOP(status);
    return false;
}

// Places the cursor on the last wanted video frame below the media ID. A separate iterator scans,
// so the timeline moves just once, through seek(), which also clears the remembered key frames.
// The candidate starts as the table's hit and is used as soon as an ID at or above the wanted one
// appears; if the track ends before that, the result is false.
bool ResultSet::seekBeforeMediaID(uint64_t mediaID, const BitMask32& mask) {
    RecordingTableElement found;
    if (!_storage->recordingTable().searchBackward(mediaID, mask, found, true)) {
        return false;
    }
    TrackIterator iterator(_storage, PageType::Timeline);
    iterator.seek(found.position());
    PagePosition candidate = found.position();
    for (; iterator.isValid(); iterator.next()) {
        TimelineElement element;
        if (!iterator.read(element)) {
            return false;
        }
        if (element.mediaId() >= mediaID) {
            return seek(candidate);
        }
        if (isVideo(element) && element.mask().overlaps(mask)) {
            candidate = iterator.position();
        }
    }
    return false;
}

// Scans on from the table's hit to the first wanted video frame whose ID has reached the given
// one; the cursor stays put if there is none.
bool ResultSet::seekAtOrAfterMediaID(uint64_t mediaID, const BitMask32& mask) {
    RecordingTableElement found;
    if (!_storage->recordingTable().elementByMediaID(mediaID, mask, found, true)) {
        return false;
    }
    TrackIterator iterator(_storage, PageType::Timeline);
    for (iterator.seek(found.position()); iterator.isValid(); iterator.next()) {
        TimelineElement element;
        if (!iterator.read(element)) {
            return false;
        }
        if (isVideo(element) && element.mask().overlaps(mask) && element.mediaId() >= mediaID) {
            return seek(iterator.position());
        }
    }
    return false;
}

// Loads a private copy again, since the page may have gained items or a successor since it was
// read. An unchanged checksum value and a media type are required to accept it. The slot holds the
// new image even when the result is false.
bool ResultSet::reloadGrown(Page& page) {
    if (!page.isPrivateCopy()) {
        return false;
    }
    const uint32_t stamp = page.checksum();
    const uint32_t number = page.pageNumber();
    page.loadReadOnly(number);
    const PageType type = page.type();
    return page.checksum() == stamp && (type == PageType::Media || type == PageType::PreEvent);
}

// Returns the payload as one or two pieces that point into the page slots, without copying. They
// are good only until those slots are loaded again or closed, so use them before the next read.
// With a single piece, the second is null with length 0.
bool ResultSet::readMedia(const TimelineElement& element, MediaElement& media, const uint8_t* pieces[2],
                          uint32_t lengths[2]) {
    const PagePosition& at = element.mediaPosition();
    if (!isOpen() || at.number() == 0) {
        return false;
    }
    Page* page = _mediaPage;
    if (!page->hasImage() || page->pageNumber() != at.number()) {
        page->loadReadOnly(at.number());
    }
    const PageType type = page->type();
    if (type != PageType::Media && type != PageType::PreEvent) {
        return false;
    }
    // An item past the known last one may have been added after the page was read, so the page is
    // reloaded once and the offset tested again.
    if (at.offset() > page->lastItemOffset() && (!reloadGrown(*page) || at.offset() > page->lastItemOffset())) {
        return false;
    }
    const uint32_t pageSize = _storage->pageSize();
    if (at.offset() < Page::HeaderSize || at.offset() + MediaElement::RecordSize > pageSize) {
        return false;
    }
    media.deserializeAt(page->buffer(), static_cast<int32_t>(at.offset()));
    // The record must describe the same frame as the timeline element; otherwise the position
    // leads to something else by now and its payload must not be handed out.
    if (media.mediaID() != element.mediaId() || !media.channelMask().equals(element.mask()) ||
        media.streamID() != element.streamID() || media.sequence() != element.sequence()) {
        return false;
    }
    const uint32_t start = at.offset() + MediaElement::RecordSize;
    const uint64_t length = media.payloadSize();
    if (start + length <= pageSize) {
        pieces[0] = page->image() + start;
        lengths[0] = static_cast<uint32_t>(length);
        pieces[1] = nullptr;
        lengths[1] = 0;
        return true;
    }
    // The payload continues on the next page, which must hold the rest in its item area.
    if (length - (pageSize - start) > pageSize - Page::HeaderSize) {
        return false;
    }
    // A missing successor may also be due to an old copy, so one reload is tried before giving up.
    if (page->next() == 0 && (!reloadGrown(*page) || page->next() == 0)) {
        return false;
    }
    PageSnapshot snapshot(*page);
    // The second page goes into the other slot, because the first piece still points into this
    // one.
    Page& nextPage = otherMediaPage();
    nextPage.loadReadOnly(page->next());
    if (!snapshot.isLinkedTo(nextPage)) {
        return false;
    }
    // The record ends exactly at the page's end, so the whole payload lies on the next page and
    // forms a single piece.
    if (start == pageSize) {
        pieces[0] = nextPage.image() + Page::HeaderSize;
        lengths[0] = static_cast<uint32_t>(length);
        pieces[1] = nullptr;
        lengths[1] = 0;
    } else {
        // With a page size of 1000, a start of 900 and a length of 300, this gives 100 bytes here
        // and 200 after the next page's header.
        pieces[0] = page->image() + start;
        lengths[0] = pageSize - start;
        pieces[1] = nextPage.image() + Page::HeaderSize;
        lengths[1] = static_cast<uint32_t>(length) - lengths[0];
    }
    // An element on the page just loaded can then be read without loading it again.
    _mediaPage = &nextPage;
    return true;
}

// Reuses the slot when it already holds the page, but reloads it when the offset lies past the
// last item it knew of. Succeeds only if the type fits and at least 128 bytes remain from the
// offset to the page's end.
bool ResultSet::loadRecordPage(Page& page, const PagePosition& position, const PageType& type) {
    if (!isOpen() || position.number() == 0) {
        return false;
    }
    if (!page.hasImage() || page.pageNumber() != position.number()) {
        page.loadReadOnly(position.number());
    } else if (position.offset() > page.lastItemOffset()) {
        page.loadReadOnly(position.number());
    }
    return page.type() == type && position.offset() >= Page::HeaderSize &&
           position.offset() + 128 <= _storage->pageSize();
}

bool ResultSet::readTextIn(const TimelineElement& element, TextInElement& textIn) {
    if (!loadRecordPage(_textInPage, element.mediaPosition(), PageType::TextIn)) {
        return false;
    }
    textIn.deserializeAt(_textInPage.buffer(), static_cast<int32_t>(element.mediaPosition().offset()));
    // A record with an empty channel mask is accepted without comparing its ID and sequence.
    if (textIn.channelMask().isEmpty()) {
        return true;
    }
    return textIn.mediaID() == element.mediaId() && textIn.channelMask().equals(element.mask()) &&
           textIn.sequence() == element.sequence();
}

// Here the ID, mask and sequence must all match. The output is already overwritten when that
// comparison fails, so use it only on true.
bool ResultSet::readData(const TimelineElement& element, DataElement& data) {
    if (!loadRecordPage(_dataPage, element.mediaPosition(), PageType::Data)) {
        return false;
    }
    data.deserializeAt(_dataPage.buffer(), static_cast<int32_t>(element.mediaPosition().offset()));
    return data.mediaID() == element.mediaId() && data.channelMask().equals(element.mask()) &&
           data.sequence() == element.sequence();
}
