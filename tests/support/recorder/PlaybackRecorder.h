#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/recorder/PlaybackRecording.h"
#include "support/recorder/PlaybackStreamer.h"
#include "support/recorder/RecorderSimulator.h"

// A simulated recorder that holds recordings (PlaybackRecording) and answers a playback session: the
// recording and event calendars, time tables, section lists, event and text-in searches with paging,
// storage list and change, additional data, and playback of the stored frames forward, backward, in
// steps and fast, with jumps to a time, a position, a media id or an event. It owns its simulator, so
// that its connections end before the recordings and players they use.
class PlaybackRecorder {
public:
    // Milliseconds between two frames of a play at speed 1.
    static constexpr uint32_t kDefaultPaceMs = 2;

    explicit PlaybackRecorder(const RecorderConfig& config = RecorderConfig());
    // Plays the test's own recording.
    explicit PlaybackRecorder(playbackrecording::Recording recording,
                              const RecorderConfig& config = RecorderConfig());
    PlaybackRecorder(const PlaybackRecorder&) = delete;
    PlaybackRecorder& operator=(const PlaybackRecorder&) = delete;
    ~PlaybackRecorder();

    uint16_t port() const { return _simulator.port(); }
    RecorderSimulator& simulator() { return _simulator; }
    const playbackrecording::Recording& recording() const { return _recording; }
    void setPaceMs(uint32_t paceMs) { _paceMs = paceMs; }
    // Data frames (GPS sentences) go out with every play, whichever streams it names.
    void setDataInEveryPlay(bool on) { _dataInEveryPlay = on; }
    // What befalls the plays of the sessions opened from now on after the frames given.
    void setInterruption(PlaybackStreamer::Interruption interruption, uint32_t afterFrames) {
        _interruption = interruption;
        _interruptAfter = afterFrames;
    }
    // While held, no session sends a frame: what it is asked to play or jump to is answered once released.
    void holdFrames(bool held);
    // A storage the recorder offers: its kind (0 record, 1 read-only, 2 archive, 4 read-only SD, ...) and id.
    struct Storage {
        uint32_t type;
        std::string id;
    };
    // The storages the list answers from now on; by default a record storage "REC-0" and an archive
    // "ARCHIVE-1".
    void setStorages(std::vector<Storage> storages);
    // The storage id of the last storage change asked on any connection.
    std::string lastStorageChange();
    // A jump to a position as asked: the position's frame index and the media id.
    struct PositionJump {
        uint32_t index;
        uint64_t mediaId;
    };
    // Every jump to a position asked on any connection, in order.
    std::vector<PositionJump> positionJumps();
    // The media id of the frame last sent on the one session open; 0 without one.
    uint64_t lastSentMediaId();
    // Calendar requests answered on any connection: of recordings, and of events or text-in.
    uint32_t recordingCalendarRequests();
    uint32_t eventCalendarRequests();
    // Plays (jumps to a time included) asked on any connection.
    uint32_t playRequests();

private:
    struct Session {
        explicit Session(RecorderConnection& connection, const playbackrecording::Recording& recording)
            : streamer(connection, recording) {}
        PlaybackStreamer streamer;
        std::vector<const playbackrecording::Event*> events;
        std::vector<const playbackrecording::TextInLine*> textIns;
        size_t eventOffset = 0;
        size_t eventCount = 0;
        size_t textInOffset = 0;
        size_t textInCount = 0;
    };

    void handle(RecorderConnection& connection, Packet& packet);
    void answer(RecorderConnection& connection, Session& session, Packet& packet);
    Session& sessionOf(RecorderConnection& connection);
    void answerTimeTable(RecorderConnection& connection, Packet& request);
    void answerSectionList(RecorderConnection& connection, Packet& request);
    void answerEventPage(RecorderConnection& connection, Session& session, size_t offset, size_t count);
    void answerTextInPage(RecorderConnection& connection, Session& session, size_t offset, size_t count);
    void play(Session& session, Packet& request);
    // Sends the frame (nothing when null) and then the stop notice with the reason.
    void jumpTo(Session& session, const playbackrecording::StoredFrame* frame,
                uint32_t endReason = PlaybackStreamer::kEndOfData);

    playbackrecording::Recording _recording;
    std::atomic<uint32_t> _paceMs{kDefaultPaceMs};
    std::atomic<PlaybackStreamer::Interruption> _interruption{PlaybackStreamer::Interruption::NONE};
    std::atomic<uint32_t> _interruptAfter{0};
    std::atomic<bool> _dataInEveryPlay{false};
    bool _held = false;
    std::mutex _mutex;
    bool _closing = false;
    std::string _lastStorageChange;
    uint32_t _recordingCalendarRequests = 0;
    uint32_t _eventCalendarRequests = 0;
    uint32_t _playRequests = 0;
    std::vector<Storage> _storages{{0, "REC-0"}, {2, "ARCHIVE-1"}};
    std::vector<PositionJump> _positionJumps;
    std::map<RecorderConnection*, std::unique_ptr<Session>> _sessions;
    RecorderSimulator _simulator;
};
