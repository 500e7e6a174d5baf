#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "basekit/BitMask32.h"
#include "basekit/Interval.h"
#include "basekit/thread/Mutex.h"
#include "protocol/playback/IPlaybackListener.h"

class IBackupListener;
class PlaybackClient;

// The base of the backup writers. It borrows a playback client for one backup: it becomes the client's
// listener in backup mode, asks for the sections of the interval, jumps to the chosen one, plays it and
// hands every frame to its subclass's writer hooks; the playback's stop notice decides how the backup
// ends. Every end puts the client's previous listener back and reports exactly one of success or failure.
//
// The host's calls (user-interface thread) and the client's calls (its network and dispatcher threads)
// meet under one mutex; stop requests go to the client on a thread of their own, which the agent does
// not wait for (its destructor does). A host may let the agent go as soon as it has heard the end of its
// backup, while the call that told it is still returning; a running backup's client must have stopped
// its threads first.
class BackupAgent : public IPlaybackListener {
public:
    enum State : int32_t {
        Idle = 0,
        AwaitingSections = 1,
        Jumping = 2,
        Recording = 3,
        Cancelling = 4,
        TargetFull = 5,
        WriteFailed = 6,
    };
    enum FailureReason : int32_t {
        NoData = 1,
        TargetFullReason = 2,
        Overwritten = 3,
        WriteFailure = 4,
        Cancelled = 5,
        NetworkDisconnected = 6,
        NetworkError = 7,
    };
    // Results of implWriteMediaFrame besides a failure reason.
    static constexpr int32_t kWritten = 0;

    BackupAgent() = default;
    BackupAgent(const BackupAgent&) = delete;
    BackupAgent& operator=(const BackupAgent&) = delete;
    // Waits for the calls still inside the agent, then for the stop requests under way.
    ~BackupAgent() override;

    // Starts a backup of the interval's cameras into the target; false when the target could not be
    // prepared (reported as reason 4) or another backup is still running (nothing reported).
    bool start(const std::string& targetPath, const Interval& interval, IBackupListener* listener,
               PlaybackClient* client, const BitMask32& channels, bool preview, bool passwordGiven,
               const std::string& password);
    // Ends the backup as cancelled: at once while no section plays, else when the playback has stopped.
    void cancel();
    // The host's pick among several sections; 0 cancels.
    void selectSection(uint32_t section);
    // Ends a running backup as network-disconnected: its playback session closed.
    void sessionLost();

    State state() const { return _state; }
    // Where the playback client stood when the backup started: its position's three words and the two
    // halves of its media id.
    const std::array<uint32_t, 5>& resumePosition() const { return _resumePosition; }

    // The playback client's calls.
    void playbackSectionList(int32_t handle, const BitMask32& channels, const Interval& interval,
                             const SectionIds& sections) override;
    void playbackAudioFrame(int32_t handle, const MediaFrame& frame) override;
    void playbackVideoFrame(int32_t handle, bool flag, int32_t speed, const MediaFrame& frame) override;
    void playbackTextIn(int32_t handle, const TextInFrame& frame) override;
    void playbackData(int32_t handle, bool flag, int32_t speed, const MediaFrame& frame) override;
    void playbackStopped(int32_t handle, uint32_t reason) override;
    void playbackStateChanged(int32_t, uint32_t) override {}
    void playbackAudioStopped(int32_t, const BitMask32&) override {}
    void playbackTimeChanged(int32_t, const DateTime&) override {}

    // The target's volume: the largest file it holds and the bytes free to the caller.
    virtual uint64_t fileSizeLimit(const std::string& path);
    virtual uint64_t freeSpace(const std::string& path);

protected:
    // Checks the target and makes the output ready.
    virtual bool implPrepareToStart(const std::string& path, uint32_t maxMediaSize) = 0;
    // 0 written or skipped, 2 target full, 4 write error, any other value a failure reason.
    virtual int32_t implWriteMediaFrame(const MediaFrame& frame) = 0;
    // Nonzero: the target is full.
    virtual int32_t implWriteTextIn(const TextInFrame& frame) = 0;
    virtual int32_t implWriteData(const MediaFrame& frame) = 0;
    // Closes the output so that it plays; false (or an exception, which the base writes to the debug
    // output) when that failed.
    virtual bool implFinish() = 0;
    // Closes the output after a failure; the base deletes it afterwards.
    virtual void implAbort(int32_t reason) = 0;
    // Whether the output holds a frame: an output without one is never kept.
    virtual bool implHasOutput() const = 0;

    const std::string& targetPath() const { return _targetPath; }
    // The playback client lent for the backup.
    PlaybackClient* playbackClient() const { return _client; }
    // The password given with the backup (the storage writers keep its digest).
    bool passwordGiven() const { return _passwordGiven; }
    const std::string& password() const { return _password; }
    // The file being filled, which a failure deletes with its companions (the target at first).
    void setOutputPath(const std::string& path) { _outputPath = path; }
    const std::string& outputPath() const { return _outputPath; }
    // Deletes the current output and, for an AVI name, its subtitle companions.
    void deleteOutput();

private:
    // A call of the host or the client, counted while it runs inside the agent.
    class Call {
    public:
        explicit Call(BackupAgent& agent);
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        ~Call();

    private:
        BackupAgent& _agent;
    };

    // Hands the frame to the writer and acts on its result.
    void writeFrame(const MediaFrame& frame);
    void requestPlayback(uint32_t playType, uint32_t argument, uint32_t streams);
    // Marks the state and asks the client to stop once the hooks are done.
    void stopPlayback(State state);
    void giveListenerBack();
    void fail(int32_t reason);
    void finish();
    // Idle, then the host is told the end (kSucceeded or a failure reason). The writer is done by then:
    // the host may let the agent go as soon as it hears it.
    void end(int32_t reason);
    static constexpr int32_t kSucceeded = 0;
    // implFinish; false, with the error written to the debug output, when it failed.
    bool closeOutput();
    void discardOutput(int32_t reason);
    void reportProgress(const MediaFrame& frame);
    void issuePendingStop();

    Mutex _mutex;
    std::string _targetPath;
    std::string _outputPath;
    IPlaybackListener* _previousListener = nullptr;
    IBackupListener* _listener = nullptr;
    PlaybackClient* _client = nullptr;
    std::atomic<State> _state{Idle};
    BitMask32 _channels{0};
    Interval _interval{DateTime(), DateTime()};
    int32_t _progress = 0;
    bool _preview = false;
    bool _keyFrameSeen = false;
    bool _passwordGiven = false;
    std::string _password;
    std::array<uint32_t, 5> _resumePosition{};
    bool _stopPending = false;
    std::vector<std::future<void>> _stopRequests;
    std::mutex _callsMutex;
    std::condition_variable _callsDone;
    int32_t _calls = 0; // guarded by _callsMutex
};
