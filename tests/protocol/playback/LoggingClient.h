/*
 * Lets the playback client base run without a network: its transport calls end up as short text
 * lines or do nothing. The base decides when to send, the send overrides pass a line to log(), and
 * a test reads the lines with sent(), often after clearSent() has dropped those of the setup.
 * Session events are fed in by the test through the base methods made public here.
 */
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "protocol/playback/PlaybackClient.h"

// A playback client whose transport writes what it sends into a log.
class LoggingClient : public PlaybackClient {
public:
    // The dispatchers have to stop before this class's members and overrides are destroyed, which
    // happens ahead of the base destructor.
    ~LoggingClient() override { stopMediaDispatchers(); }

    void open(int32_t bufferSize) override { log("open " + std::to_string(bufferSize)); }
    void close() override {}
    void sendPause(const MediaPosition& position) override {
        // Only word 1 of the position is logged: MediaPosition(1, 42, 1) gives "pause 42".
        log("pause " + std::to_string(position.word(1)));
    }
    void sendPlay(const PlayRequest& request) override { log("play " + std::to_string(request.playType)); }
    void sendJumpToPosition(const MediaPosition& position, uint64_t mediaId) override {
        log("jumpToPosition " + std::to_string(position.word(1)) + " " + std::to_string(mediaId));
    }
    // The arguments are left out, so a test can tell only that the jump was sent.
    void sendJumpToEvent(const MediaPosition&, const BitMask32&) override { log("jumpToEvent"); }
    void sendJumpToMediaId(uint32_t, uint64_t, const BitMask32&) override { log("jumpToMediaId"); }
    void sendJumpToNearPosition(const MediaPosition&, const DateTime& time, int32_t value,
                                const BitMask32& channels) override {
        // Of the time only the seconds are logged, and the mask in decimal: 10:00:09 with value 1
        // and mask 0x4 gives "jumpToNear 9 1 4". Times that differ only in minutes look alike.
        log("jumpToNear " + std::to_string(time.getSecond()) + " " + std::to_string(value) + " " +
            std::to_string(channels.getFlags()));
    }
    // Fixed, whatever handle a test passes to sessionOpened().
    int32_t sessionHandle() override { return 1007; }
    int32_t connect(const char*, uint16_t, const char*, const void*, int32_t, int32_t) override { return -1; }
    void disconnect() override {}
    bool isConnected() override { return connected; }
    uint32_t maxMediaSize() override { return 0; }
    void requestRecordingCalendar() override {}
    void requestRecordingTimeTable(const Interval&, const BitMask32&) override {}
    void requestSectionList(const Interval&, const BitMask32&) override {}
    void requestEventCalendar() override {}
    void requestEventList(const EventListRequest&) override {}
    void requestEventListContinue(uint32_t, bool) override {}
    void requestTextInCalendar() override {}
    void requestTextInList(const Interval&, const std::vector<std::string>&, bool, uint32_t) override {}
    void requestTextInListContinue(uint32_t, bool) override {}
    void requestPlaybackInterval(const Interval&) override {}
    void requestStorageList() override {}

    using PlaybackClient::queueTextIn;
    using PlaybackClient::sessionClosed;
    using PlaybackClient::sessionOpened;
    using PlaybackClient::systemInfoReceived;

    std::vector<std::string> sent() {
        std::lock_guard<std::mutex> guard(_logMutex);
        return _sent;
    }
    void clearSent() {
        std::lock_guard<std::mutex> guard(_logMutex);
        _sent.clear();
    }

    // Answer of isConnected(). Set it before sessionClosed(): true means another session remains
    // and the dispatchers keep running, false lets them pause.
    std::atomic<bool> connected{true};

protected:
    void log(const std::string& entry) {
        std::lock_guard<std::mutex> guard(_logMutex);
        _sent.push_back(entry);
    }

private:
    std::mutex _logMutex;
    std::vector<std::string> _sent;
};
