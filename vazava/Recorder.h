#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "basekit/thread/Mutex.h"
#include "protocol/util/PagePosition.h"
#include "vazava/DataElement.h"
#include "vazava/EventElement.h"
#include "vazava/IStorageListener.h"
#include "vazava/MediaElement.h"
#include "vazava/TextInElement.h"

class Storage;

// A stored element whose timeline element waits.
struct QueuedMedia {
    MediaElement element;
    PagePosition position;
    uint32_t kind = 0;
    uint32_t argument = 0;
    uint64_t time = 0;
};

// A ring of queued elements; with capacity 0 it is both empty and full.
class PendingQueue {
public:
    explicit PendingQueue(uint32_t capacity) : _slots(capacity), _capacity(capacity) {}
    bool isEmpty() const { return _count == 0; }
    bool isFull() const { return _count == _capacity; }
    void push(const QueuedMedia& media);
    QueuedMedia& front() { return _slots[_head]; }
    void pop();
    void reset() { _count = _head = _tail = 0; }
    uint32_t count() const { return _count; }

private:
    std::vector<QueuedMedia> _slots;
    uint32_t _capacity;
    uint32_t _count = 0;
    uint32_t _head = 0;
    uint32_t _tail = 0;
};

// An event waiting for the frame that triggers it.
struct PendingEvent {
    uint32_t key = 0;
    EventElement event;
    uint64_t triggerTime = 0;
    bool triggered = false;
};

// Turns a stream of media elements into a recording in one storage: whether an element may be stored,
// its time, its record and timeline element, and pre-event elements held until an event decides.
class Recorder : public IStorageListener {
public:
    // Kinds of acceptMedia.
    enum Kind : uint32_t { Record = 1, RecordAndTrigger = 2, PreEvent = 4 };
    // Media types of the elements.
    enum MediaType : uint16_t { Video = 0, Audio = 1, TextIn = 3, Data = 4, IdleMarker = 5 };
    static constexpr uint32_t IdleMilliseconds = 2000;

    Recorder() = default;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    ~Recorder() override;

    void start(Storage* storage, uint32_t queueCapacity, bool maskFilter);
    void clearPending();
    // True when handed to the storage.
    bool acceptMedia(MediaElement& element, uint32_t kind, uint32_t argument, bool useElementTime);
    bool acceptEvent(const EventElement& event, uint32_t key);
    void recordNow(PagePosition& position, MediaElement& element, bool useElementTime);
    void stop();
    void setOverwriteMode(bool on);
    void refreshFull();
    void setPreEventSeconds(uint32_t seconds) { _preEventSeconds = seconds; }
    void setRetentionLimit(int32_t seconds);
    void setRotationLimit(uint32_t limit);

    void onSpaceChanged(Storage&, uint32_t, uint32_t) override {}
    void onFormatStarted(Storage& storage) override;
    void onFormatFinished(Storage&) override {}
    void onRecordingSectionChanged(Storage&, uint32_t) override {}

    bool isFull() const { return _full; }
    bool isIdle() const { return _idle; }
    uint64_t currentTime() const { return _currentTime; }
    uint32_t queuedCount() const { return _queue ? _queue->count() : 0; }

    static TextInElement toTextIn(const MediaElement& element);
    static DataElement toData(const MediaElement& element);
    // The tick of the last video or audio element any recorder stored.
    static std::atomic<uint32_t>& lastMediaTick();

private:
    void record(MediaElement& element, uint32_t kind, uint32_t argument, bool useElementTime);
    bool accepts(const std::map<uint32_t, uint64_t>& times, const MediaElement& element);
    PagePosition recordDirect(MediaElement& element, uint32_t kind, uint32_t argument);
    void indexQueued(const QueuedMedia& media);
    PagePosition writeTimelineFor(const MediaElement& element, const PagePosition& position, uint32_t kind,
                                  uint32_t argument);
    void triggerEvents(const MediaElement& element, uint32_t argument);
    void fireEvents(const PagePosition& timeline, const MediaElement& element, uint32_t argument);
    bool findTrigger(const QueuedMedia& media, uint64_t& time);
    void drainQueue();
    void flushQueue();
    void release(const QueuedMedia& media);

    Storage* _storage = nullptr;
    std::unique_ptr<PendingQueue> _queue;
    uint32_t _preEventSeconds = 0;
    std::list<PendingEvent> _pendingEvents;
    std::map<uint32_t, uint64_t> _recordTimes;
    std::map<uint32_t, uint64_t> _preEventTimes;
    Mutex _eventMutex;
    uint64_t _currentTime = 0;
    bool _overwriteMode = false;
    bool _full = false;
    bool _maskFilter = false;
    bool _idle = false;
};
