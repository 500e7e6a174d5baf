#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "basekit/thread/Thread.h"
#include "vazava/playback/IPlayerListener.h"
#include "vazava/playback/PlaybackMessage.h"
#include "vazava/playback/ResultSet.h"

class EventElement;
class Storage;

// Plays a storage on a thread of its own: one request at a time through a mailbox of one, batches of
// elements handed to the listener as fast as it accepts them, a pause reason when a request ends.
class Player {
public:
    explicit Player(const char* name);
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    virtual ~Player();

    void start(IPlayerListener* listener, bool lookahead, bool frameSkipping);
    void stop();
    void enterPlayback(Storage* storage);
    void leavePlayback();
    void request(const PlaybackMessage& message);
    void pause(bool user);

    void jumpToTime(uint32_t sectionID, const Interval& interval, bool forward);
    void jumpToEvent(const EventElement& event);
    void jumpToBegin();
    void jumpToEnd();
    void jumpToPosition(const PagePosition& position, uint32_t sectionID, const BitMask32& mask = BitMask32(~0u));
    void jumpToMediaID(uint32_t sectionID, const BitMask32& mask, uint64_t mediaID);
    void jumpToEventWithTime(const PagePosition& position, uint32_t sectionID, const BitMask32& mask);
    // Without a section while a storage is entered, reports finished at once from the caller's thread.
    void jumpToNearPosition(uint32_t sectionID, const PagePosition& position, const DateTime& time,
                            uint32_t direction, const BitMask32& mask);

private:
    enum State : uint32_t { Idle = 0, Running = 1, StopRequested = 2 };

    class PlayerThread : public Thread {
    public:
        PlayerThread(const char* name, Player& player) : Thread(name, 0, 0), _player(player) {}
        void run() override { _player.run(); }

    private:
        Player& _player;
    };

    void run();
    void carryOut(PlaybackMessage& message);
    void dispatch(const PlaybackMessage& message);
    bool post(const PlaybackMessage& message, int milliseconds);
    PlaybackMessage take();
    bool stopRequested();
    void notifyPaused(const PlaybackMessage& message, int32_t reason);
    bool deliver(const PlaybackMessage& message, ElementList& list, const PagePosition& position);
    // Delivers a found list and reports: finished, or stopped when refused.
    void deliverAndReport(const PlaybackMessage& message, ElementList& list, const PagePosition& position);
    // The reason of a loop that ran out: overwritten or finished.
    int32_t endReason(int32_t stopReason) const;
    bool matches(const TimelineElement& element) const;

    void implPlay(const PlaybackMessage& message);
    void implReversePlay(const PlaybackMessage& message);
    void implFast(const PlaybackMessage& message, bool forward);
    void implStep(const PlaybackMessage& message, bool forward);
    // Puts the previous video frame of the list's last frame's channels (with its group) in front of the
    // list; the result set stays where it was.
    void lookBehind(ElementList& list);
    void implJumpToBegin(const PlaybackMessage& message);
    void implJumpToEnd(const PlaybackMessage& message);
    void implJumpToTime(const PlaybackMessage& message);
    void implJumpToPosition(const PlaybackMessage& message);
    void implJumpToChecked(const PlaybackMessage& message, bool found);
    void implJumpToCurrent(const PlaybackMessage& message);
    void implJumpToEventWithTime(const PlaybackMessage& message);
    void implJumpToNearPosition(const PlaybackMessage& message);
    // Steps from the message's position while the elements lie in its interval; true on a video frame of
    // the mask.
    bool searchNear(const PlaybackMessage& message, bool forward, bool fromMessagePosition);

    PlayerThread _thread;
    Storage* _storage = nullptr;
    std::unique_ptr<ResultSet> _resultSet;
    IPlayerListener* _listener = nullptr;
    // The mailbox of one.
    std::mutex _mailboxMutex;
    std::condition_variable _notEmpty;
    std::condition_variable _notFull;
    std::optional<PlaybackMessage> _mailbox;
    uint32_t _state = Idle;
    std::mutex _mutex;
    std::condition_variable _stopped;
    BitMask32 _mask{0};
    PagePosition _lastPosition;
    bool _lookahead = false;
    bool _frameSkipping = false;
    bool _userPause = true;
    bool _started = false;
};
