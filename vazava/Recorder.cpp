/*
 * Feeds media elements into a storage: each one is given a time, checked for acceptance, written
 * as a record and then named in the timeline. Elements go straight through while nothing waits;
 * once a pre-event element is queued, later ones line up behind it so that timeline elements keep
 * arrival order. The queue moves only when another element comes in or recording stops. Events
 * wait in their own list under a mutex: a frame first marks them triggered, which decides the fate
 * of queued pre-event elements, and a video frame's timeline element then completes them.
 */
#include "vazava/Recorder.h"

#include <cinttypes>
#include <cstring>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "platform/sys/TickClock.h"
#include "vazava/Storage.h"

namespace {

bool sharesBit(const BitMask32& a, const BitMask32& b) { return (a.getFlags() & b.getFlags()) != 0; }

// Widens each byte before shifting, so a high bit in the last byte never lands in a signed int.
// Bytes 01 02 00 00 give 1 + 2 * 256 = 513.
uint32_t readU32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

} // namespace

// Does not test for a full ring: the caller makes room first, as record() does by popping the
// oldest element. The early return also keeps the modulo from dividing by zero.
void PendingQueue::push(const QueuedMedia& media) {
    if (_capacity == 0) {
        return;
    }
    _slots[_tail] = media;
    _tail = (_tail + 1) % _capacity;
    ++_count;
}

void PendingQueue::pop() {
    if (_count == 0) {
        return;
    }
    _head = (_head + 1) % _capacity;
    --_count;
}

// One tick shared by all recorders in the process. It starts at the first call, so the idle period
// is counted from there when no media has been stored yet.
std::atomic<uint32_t>& Recorder::lastMediaTick() {
    static std::atomic<uint32_t> tick{platform::sys::getTickCount()};
    return tick;
}

// Takes the recorder off the storage's listener list, so the storage must still exist at this
// point.
Recorder::~Recorder() { clearPending(); }

// Detaches from any earlier storage before attaching to the new one, and forgets events that were
// waiting for the earlier recording.
void Recorder::start(Storage* storage, uint32_t queueCapacity, bool maskFilter) {
    clearPending();
    {
        MutexLock lock(_eventMutex);
        _pendingEvents.clear();
    }
    _queue = std::make_unique<PendingQueue>(queueCapacity);
    _maskFilter = maskFilter;
    _full = false;
    _storage = storage;
    storage->addListener(this);
}

// Destroys the queue without writing timeline elements or releasing pages; stop() is the call that
// settles waiting elements, and it has to come first if they matter.
void Recorder::clearPending() {
    _queue.reset();
    if (_storage) {
        _storage->removeListener(this);
    }
    _storage = nullptr;
    _recordTimes.clear();
    _preEventTimes.clear();
}

bool Recorder::acceptMedia(MediaElement& element, uint32_t kind, uint32_t argument, bool useElementTime) {
    if (!_storage || !_storage->isValid()) {
        return false;
    }
    // Overwrite mode skips the space check. Otherwise a full storage latches _full, and later
    // elements are refused without asking for space again until refreshFull, a format, a new start
    // or leaving overwrite mode clears it.
    if (_overwriteMode || (!_full && _storage->hasEnoughSpace(element))) {
        record(element, kind, argument, useElementTime);
        return true;
    }
    stop();
    _full = true;
    return false;
}

// Appends at the back. triggerEvents and fireEvents stop at the first key above the frame's
// argument, so events are expected in ascending key order.
bool Recorder::acceptEvent(const EventElement& event, uint32_t key) {
    if (!_storage || !_storage->isValid()) {
        return false;
    }
    MutexLock lock(_eventMutex);
    PendingEvent pending;
    pending.key = key;
    pending.event = event;
    _pendingEvents.push_back(pending);
    return true;
}

// Stores one element at once, past the queue and the space check. The position stays cleared when
// there is no storage or when an audio or data element is refused.
void Recorder::recordNow(PagePosition& position, MediaElement& element, bool useElementTime) {
    position.clear();
    if (!_storage) {
        return;
    }
    const uint16_t type = element.mediaType();
    const bool timed = useElementTime && (type == Video || type == Audio) && element.clockRate() != 0;
    // Clock units become milliseconds: a time stamp of 180000 at a clock rate of 90000 gives
    // 180000 / 90 = 2000.
    _currentTime = timed ? static_cast<uint64_t>(static_cast<double>(element.timeStamp()) /
                                                 (element.clockRate() / 1000.0))
                         : platform::sys::getTickCount();
    if ((type == Audio || type == Data) && !accepts(_recordTimes, element)) {
        return;
    }
    if (type == Video) {
        _recordTimes[element.channelMask().getFlags()] = _currentTime;
    }
    position = recordDirect(element, Record, 0);
}

// Settles the queue while the storage is still recording, since flushing writes timeline elements
// and releases pages.
void Recorder::stop() {
    if (!_storage || !_storage->isValid()) {
        return;
    }
    flushQueue();
    _recordTimes.clear();
    _preEventTimes.clear();
    _storage->stopRecording();
}

void Recorder::setOverwriteMode(bool on) {
    if (_overwriteMode == on) {
        return;
    }
    _overwriteMode = on;
    // Leaving overwrite mode clears the latch, so the next element asks the storage for space
    // again.
    if (!on) {
        _full = false;
    }
}

void Recorder::refreshFull() {
    if (_storage) {
        _full = _storage->freePageCount() == 0;
    }
}

void Recorder::setRetentionLimit(int32_t seconds) {
    if (_storage) {
        _storage->setRetentionLimit(seconds);
    }
}

void Recorder::setRotationLimit(uint32_t limit) {
    if (_storage) {
        _storage->setRotationLimit(limit);
    }
}

void Recorder::onFormatStarted(Storage&) {
    // Queued positions point into pages the format is about to discard, so the elements are
    // forgotten without being released.
    if (_queue) {
        _queue->reset();
    }
    _full = false;
}

void Recorder::record(MediaElement& element, uint32_t kind, uint32_t argument, bool useElementTime) {
    const uint16_t type = element.mediaType();
    // An element without a clock rate has no time of its own: it takes the tick count.
    if (useElementTime && (type == Video || type == Audio) && element.clockRate() != 0) {
        _currentTime =
            static_cast<uint64_t>(static_cast<double>(element.timeStamp()) / (element.clockRate() / 1000.0));
    } else {
        _currentTime = platform::sys::getTickCount();
    }
    // With no pre-event time configured the element is dropped here, although acceptMedia still
    // reports true.
    if (kind == PreEvent && _preEventSeconds == 0) {
        return;
    }
    // Must run before drainQueue below, so that pre-event elements already waiting are judged
    // against this frame's trigger time.
    if (kind == RecordAndTrigger) {
        triggerEvents(element, argument);
    }
    // Audio and data follow the video: the caller's kind is replaced by that of the video recently
    // seen on a matching channel, recorded video taking precedence over pre-event video. With
    // neither, the element is dropped.
    if (type == Audio || type == Data) {
        if (accepts(_recordTimes, element)) {
            kind = Record;
        } else if (accepts(_preEventTimes, element)) {
            kind = PreEvent;
        } else {
            return;
        }
    } else if (type == Video) {
        (kind == PreEvent ? _preEventTimes : _recordTimes)[element.channelMask().getFlags()] = _currentTime;
    }
    if (_queue->isEmpty() && kind != PreEvent) {
        recordDirect(element, kind, argument);
        return;
    }
    // Draining leaves the queue either empty or headed by a pre-event element whose event has not
    // triggered. If the queue is full, the element given up below is therefore always such an
    // undecided one, the oldest.
    drainQueue();
    if (_queue->isFull()) {
        debugPrintln("PRE-EVENT QUEUE IS FULL! NEED TO INCREASE QUEUE SIZE");
        if (_queue->isEmpty()) {
            // A queue without room holds nothing to make room with: the element is dropped.
            return;
        }
        release(_queue->front());
        _queue->pop();
    }
    // Draining may have emptied the queue, in which case nothing is left to wait behind.
    if (_queue->isEmpty() && kind != PreEvent) {
        recordDirect(element, kind, argument);
        return;
    }
    // The record is written now and only its timeline element waits. Text and data are written
    // through converted copies, so the media ID is carried back into the element before it is
    // queued.
    QueuedMedia queued;
    if (kind == PreEvent) {
        if (type == Data) {
            DataElement data = toData(element);
            queued.position = _storage->writeData(data);
            element.setMediaID(data.mediaID());
        } else {
            queued.position = _storage->writePreEvent(element);
        }
    } else if (type == TextIn) {
        TextInElement text = toTextIn(element);
        queued.position = _storage->writeTextIn(text);
        element.setMediaID(text.mediaID());
    } else if (type == Data) {
        DataElement data = toData(element);
        queued.position = _storage->writeData(data);
        element.setMediaID(data.mediaID());
    } else {
        queued.position = _storage->writeMedia(element);
    }
    queued.element = element;
    queued.kind = kind;
    queued.argument = argument;
    queued.time = _currentTime;
    _queue->push(queued);
}

// Looks for a video time on a channel of the element's secondary mask, at most 1099 ms away in
// either direction: 1099 / 100 is 10 and passes, 1100 / 100 is 11 and does not. Idle markers pass,
// and so does everything when the mask filter is off.
bool Recorder::accepts(const std::map<uint32_t, uint64_t>& times, const MediaElement& element) {
    if (element.mediaType() == IdleMarker || !_maskFilter) {
        return true;
    }
    for (const auto& [mask, time] : times) {
        const uint64_t distance = time > _currentTime ? time - _currentTime : _currentTime - time;
        if ((mask & element.secondaryMask().getFlags()) != 0 && distance / 100 <= 10) {
            return true;
        }
    }
    return false;
}

// Writes the record first, because the timeline element needs its position. An idle marker writes
// neither and returns an empty position.
PagePosition Recorder::recordDirect(MediaElement& element, uint32_t kind, uint32_t argument) {
    switch (element.mediaType()) {
    case TextIn: {
        TextInElement text = toTextIn(element);
        const PagePosition position = _storage->writeTextIn(text);
        element.setMediaID(text.mediaID());
        return _storage->writeTimeline(text, position, false);
    }
    case Data: {
        DataElement data = toData(element);
        const PagePosition position = _storage->writeData(data);
        element.setMediaID(data.mediaID());
        return _storage->writeTimeline(data, position, false);
    }
    case IdleMarker: {
        const uint32_t now = platform::sys::getTickCount();
        // The marker counts as idle after more than 2000 ms without stored media from any
        // recorder. From then on each marker announces the space, until this recorder stores video
        // or audio directly.
        if (platform::sys::ticksSince(lastMediaTick().load(), now) > IdleMilliseconds) {
            _idle = true;
        }
        if (_idle) {
            _storage->announceSpace(element);
            lastMediaTick().store(now);
        }
        return PagePosition();
    }
    default: {
        lastMediaTick().store(platform::sys::getTickCount());
        _idle = false;
        const PagePosition position = _storage->writeMedia(element);
        return writeTimelineFor(element, position, kind, argument);
    }
    }
}

PagePosition Recorder::writeTimelineFor(const MediaElement& element, const PagePosition& position, uint32_t kind,
                                        uint32_t argument) {
    const PagePosition timeline = _storage->writeTimeline(element, position);
    // Only a video frame with a written timeline element can complete events; page number 0 means
    // there is none to point at.
    if (timeline.number() != 0 && element.mediaType() == Video && kind == RecordAndTrigger) {
        fireEvents(timeline, element, argument);
    }
    return timeline;
}

void Recorder::indexQueued(const QueuedMedia& media) {
    // An overwrite while the element waited took its page: the timeline must not name it.
    if (_storage->isOverwritten(media.element)) {
        debugPrintln("[IGNORE] Recorder: queued %" PRIu64 " OVERWRITTEN", media.element.mediaID());
        return;
    }
    writeTimelineFor(media.element, media.position, media.kind, media.argument);
}

// Marks matching events whose key the argument has reached. The first trigger time is kept, so
// later frames do not move the pre-event window.
void Recorder::triggerEvents(const MediaElement& element, uint32_t argument) {
    MutexLock lock(_eventMutex);
    for (PendingEvent& pending : _pendingEvents) {
        if (!sharesBit(pending.event.channel(), element.channelMask())) {
            continue;
        }
        if (argument < pending.key) {
            break;
        }
        if (!pending.triggered) {
            pending.triggerTime = _currentTime;
            pending.triggered = true;
        }
    }
}

void Recorder::fireEvents(const PagePosition& timeline, const MediaElement& element, uint32_t argument) {
    MutexLock lock(_eventMutex);
    // An event is erased only after its write succeeds; if the write throws, it stays in the list
    // and the exception goes on to the caller.
    for (auto it = _pendingEvents.begin(); it != _pendingEvents.end() && argument >= it->key;) {
        if (!it->triggered || !sharesBit(it->event.channel(), element.channelMask())) {
            ++it;
            continue;
        }
        EventElement event = it->event;
        event.setDateTime(element.dateTime());
        event.setTimelinePosition(timeline);
        event.setMediaID(element.mediaID());
        try {
            _storage->writeEvent(event, true);
        } catch (const Exception& e) {
            debugPrintExceptionln(e);
            throw;
        }
        it = _pendingEvents.erase(it);
    }
}

// The first event sharing a channel with the element decides alone; later ones are not consulted.
// The time is set only when the result is true.
bool Recorder::findTrigger(const QueuedMedia& media, uint64_t& time) {
    MutexLock lock(_eventMutex);
    for (const PendingEvent& pending : _pendingEvents) {
        if (sharesBit(pending.event.channel(), media.element.channelMask())) {
            if (!pending.triggered) {
                return false;
            }
            time = pending.triggerTime;
            return true;
        }
    }
    return false;
}

void Recorder::release(const QueuedMedia& media) {
    // Data elements are written with writeData even as pre-event, so they hold no pre-event page
    // to give back.
    if (media.element.mediaType() != Data) {
        _storage->releasePreEventPage(media.element, media.position);
    }
}

void Recorder::drainQueue() {
    while (!_queue->isEmpty()) {
        QueuedMedia& front = _queue->front();
        if (front.kind != PreEvent) {
            indexQueued(front);
            _queue->pop();
            continue;
        }
        uint64_t trigger = 0;
        const bool triggered = findTrigger(front, trigger);
        const uint64_t reference = triggered ? trigger : _currentTime;
        // Age in whole seconds before the trigger, or before now while undecided. With a limit of
        // 5 and a trigger at 20000, a frame at 14001 has age 5 and is kept; one at 14000 has age 6
        // and is released. A frame later than the reference has age 0.
        const uint64_t age = reference > front.time ? (reference - front.time) / 1000 : 0;
        if (age > _preEventSeconds) {
            release(front);
            _queue->pop();
            continue;
        }
        // Still young enough and undecided: it stays, and everything behind it waits too.
        if (!triggered) {
            return;
        }
        // The frame's page is kept before the timeline names it: a timeline flush commits only kept pages.
        const bool stored = front.element.mediaType() != Data;
        if (stored) {
            _storage->keepPreEventPage(front.element, front.position);
        }
        const PagePosition timeline = writeTimelineFor(front.element, front.position, front.kind, front.argument);
        // No timeline element was written, so the page kept above is given back.
        if (stored && timeline.number() == 0) {
            _storage->releasePreEventPage(front.element, front.position);
        }
        _queue->pop();
    }
}

// Settles everything without waiting for events: ordinary elements get their timeline element,
// pre-event ones are released.
void Recorder::flushQueue() {
    if (!_queue) {
        return;
    }
    while (!_queue->isEmpty()) {
        QueuedMedia& front = _queue->front();
        if (front.kind != PreEvent) {
            indexQueued(front);
        } else {
            release(front);
        }
        _queue->pop();
    }
    _queue->reset();
}

TextInElement Recorder::toTextIn(const MediaElement& element) {
    TextInElement text;
    text.setMediaID(element.mediaID());
    text.setSequence(element.sequence());
    text.setStreamID(element.streamID());
    text.setDateTime(element.dateTime());
    text.setChannelMask(element.channelMask());
    text.setSecondaryMask(element.secondaryMask());
    text.setFlag(0, element.word34() != 0);
    text.setFlag(1, element.word32() != 0);
    char buffer[TextInElement::TextSize] = {};
    if (element.payload()) {
        // At most TextSize - 1 bytes are copied into a zeroed buffer, so the text ends in a zero
        // even when the payload does not.
        std::memcpy(buffer, element.payload(),
                    std::min<size_t>(element.payloadLength(), TextInElement::TextSize - 1));
    }
    text.setText(buffer);
    return text;
}

DataElement Recorder::toData(const MediaElement& element) {
    DataElement data;
    data.setMediaID(element.mediaID());
    data.setSequence(element.sequence());
    data.setStreamID(element.streamID());
    data.setDateTime(element.dateTime());
    data.setChannelMask(element.channelMask());
    data.setSecondaryMask(element.secondaryMask());
    // Section ID (the storage sets its own), vehicle state, three G-sensor bytes, data word and the
    // text, little-endian, as the backup writes them; a short payload leaves the rest zero.
    uint8_t bytes[96] = {};
    if (element.payload()) {
        std::memcpy(bytes, element.payload(), std::min<size_t>(element.payloadLength(), sizeof(bytes)));
    }
    data.setSectionID(readU32(bytes));
    data.setVehicleState(bytes[4]);
    data.setGSensor(static_cast<int8_t>(bytes[5]), static_cast<int8_t>(bytes[6]), static_cast<int8_t>(bytes[7]));
    data.setDataWord(readU32(bytes + 8));
    char text[DataElement::TextSize] = {};
    // The text starts after the 12 bytes read above; the last byte of the zeroed buffer is left
    // alone as its terminator.
    std::memcpy(text, bytes + 12, DataElement::TextSize - 1);
    data.setText(text);
    return data;
}
