#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "basekit/Buffer.h"
#include "basekit/Interval.h"
#include "protocol/playback/PlaybackClient.h"
#include "vazava/EventElement.h"
#include "vazava/EventTrack.h"
#include "vazava/LocalStorageGroup.h"
#include "vazava/TextInElement.h"
#include "vazava/playback/IPlayerListener.h"
#include "vazava/playback/Player.h"

class DiskStorage;
class FileStorage;
class StorageGroup;

// The playback client of recordings on this computer: a storage file, the storage files of a group
// descriptor or a recorder's disk. Searches are answered from the storage on the caller's thread; play
// and jump requests run on the player's thread, whose batches become frames of the playback state machine.
// The client's window receives the same messages as from a recorder, with session handle 0.
class LocalPlaybackClient : public PlaybackClient, public IPlayerListener {
public:
    static constexpr int32_t kRequestedCloseReason = 301;
    // The window's answer to the password question that lets the storage open.
    static constexpr platform::ui::LRESULT kPasswordAccepted = 1;
    // Page header and media header: what a page leaves for a frame's payload.
    static constexpr uint32_t kPageOverhead = 192;
    static constexpr int32_t kDataBufferSize = 1024;

    // The state machine's stop codes.
    enum StopCode : uint32_t {
        StopError = 0,
        StopPaused = 1,
        StopNothingFound = 2,
        StopJumpFinished = 4,
        StopUnreadable = 5,
        StopFinished = 10,
    };

    LocalPlaybackClient();
    // Closes the source and ends the player before the base goes.
    ~LocalPlaybackClient() override;

    // A new join buffer of bufferSize bytes, and the player thread started.
    void open(int32_t bufferSize) override;
    // Ends the player thread.
    void close() override;
    // The running request stops at its next batch; never waits.
    void sendPause(const MediaPosition& position) override;
    void sendPlay(const PlayRequest& request) override;
    void sendJumpToPosition(const MediaPosition& position, uint64_t mediaId) override;
    void sendJumpToEvent(const MediaPosition& position, const BitMask32& channels) override;
    void sendJumpToMediaId(uint32_t sectionId, uint64_t mediaId, const BitMask32& channels) override;
    void sendJumpToNearPosition(const MediaPosition& position, const DateTime& time, int32_t direction,
                                const BitMask32& channels) override;
    int32_t sessionHandle() override { return 0; }
    // A storage file at offset 0.
    int32_t connect(const char* path, uint16_t port, const char* user, const void* password,
                    int32_t passwordLength, int32_t passwordForm) override;
    // Opens the source the path names: a whole recorder drive, a ".strgx" descriptor, or else a storage
    // file whose storage begins offset bytes into it. 0, or -1 when nothing opened or the window refused
    // the storage's password.
    int32_t connect(const char* path, uint16_t port, const char* user, const void* password,
                    int32_t passwordLength, int32_t passwordForm, uint64_t offset);
    // Whether the last connect opened a storage whose password the window refused.
    bool passwordRefused() const { return _passwordRefused; }
    void disconnect() override;
    bool isConnected() override;
    uint32_t maxMediaSize() override;
    void requestRecordingCalendar() override;
    void requestRecordingTimeTable(const Interval& interval, const BitMask32& channels) override;
    void requestSectionList(const Interval& interval, const BitMask32& channels) override;
    void requestEventCalendar() override;
    void requestEventList(const EventListRequest& request) override;
    void requestEventListContinue(uint32_t maxItemCount, bool forward) override;
    void requestTextInCalendar() override;
    void requestTextInList(const Interval& interval, const std::vector<std::string>& texts, bool ignoreCase,
                           uint32_t maxItemCount) override;
    void requestTextInListContinue(uint32_t maxItemCount, bool forward) override;
    void requestPlaybackInterval(const Interval& interval) override;
    void requestStorageList() override;
    int32_t requestStorageChange(const char* storageId) override;

    void onRequest(PlaybackMessage& message) override;
    bool onElements(const PlaybackMessage& message, ElementBatch& batch) override;
    void onPaused(const PlaybackMessage& message, int32_t reason) override;

    // The stop code of the player's pause reason for a request of the kind.
    static uint32_t stopCodeOf(uint32_t kind, int32_t reason);

private:
    bool openSource(const std::string& path, uint64_t offset);
    bool openDescriptor(const std::string& path);
    // Wraps the opened storage in a group of one; false (the storage closed) when it did not open.
    bool openSingle(Storage& storage, bool opened);
    void closeSource();
    // Stops the player on the open source and closes it; nothing is told.
    void leaveSource();
    bool passwordAccepted();
    void reportSystemInfo();
    // Ends the batch as unreadable.
    bool readFailed();
    bool deliverMedia(ResultSet& set, const TimelineElement& element, bool last,
                      const MediaPosition& position, const Interval& interval);
    bool deliverTextIn(ResultSet& set, const TimelineElement& element, bool last, const Interval& interval);
    bool deliverData(ResultSet& set, const TimelineElement& element, bool last, const MediaPosition& position,
                     const Interval& interval);
    // A new request is on its way: a pause asked before it no longer counts.
    void beginRequest() { _pauseRequested = false; }
    Interval playbackInterval();
    void setPlaybackInterval(const Interval& interval);
    void searchEvents(bool firstPage);
    void postEvents(const std::list<EventElement>& events, bool firstPage, bool forward);
    void postTextInWindow(uint32_t count, bool forward);

    Player _player{"LocalPlaybackPlayer"};
    bool _passwordRefused = false;
    std::unique_ptr<FileStorage> _fileStorage;
    std::unique_ptr<DiskStorage> _diskStorage;
    std::unique_ptr<StorageGroup> _singleGroup;
    // What the player plays: _singleGroup or the descriptor's group; null when nothing is open.
    std::atomic<StorageGroup*> _storage{nullptr};
    LocalStorageGroup _storageGroupFile;
    uint8_t _dataBytes[kDataBufferSize] = {};
    Buffer _dataBuffer{_dataBytes, kDataBufferSize, 2};
    std::vector<uint8_t> _joinBuffer;
    std::mutex _intervalMutex;
    Interval _playbackInterval{DateTime(), DateTime()};
    std::atomic<bool> _pauseRequested{false};
    EventQuery _eventSearch;
    EventElement _firstEvent;
    EventElement _lastEvent;
    uint64_t _firstEventID = 0;
    uint64_t _lastEventID = 0;
    uint32_t _firstEventSection = 0;
    uint32_t _lastEventSection = 0;
    uint32_t _newestEventWord = 0;
    uint64_t _newestEventID = 0;
    std::vector<TextInElement> _textInResults;
    uint32_t _textInPageStart = 0;
    uint32_t _textInNext = 0;
};
