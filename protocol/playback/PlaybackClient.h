#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basekit/DateTime.h"
#include "basekit/thread/Mutex.h"
#include "platform/ui/Messages.h"
#include "protocol/ProductInfo.h"
#include "protocol/RemoteSystemInfo.h"
#include "protocol/playback/IPlaybackStateMachineContext.h"
#include "protocol/playback/MediaPosition.h"
#include "protocol/playback/PlayRequest.h"
#include "protocol/playback/PlaybackLists.h"
#include "protocol/playback/PlaybackQueueRecord.h"
#include "protocol/playback/PlaybackStateMachine.h"
#include "basekit/thread/LoopingThread.h"

class BlockingQueue;
class EventListRequest;
class IPlaybackListener;
class RemoteAudioInfo;
class TextInFrame;

// The base of the viewer control's playback clients. It owns the playback state machine, the 33 media
// queues with one dispatcher thread each (16 video, 16 audio, one for text-in, stops and, in backup mode,
// every frame), the notifications that reach the control's window as messages, the copies of the
// recorder's system and product information and the current position, time and request. A subclass
// supplies the transport and raises the machine's events from it.
//
// A frame is queued after the machine's mutex is released: a frame that waits for room in a full queue
// never keeps the user-interface thread's stop or play out of the machine.
class PlaybackClient : public IPlaybackStateMachineContext {
public:
    static constexpr int32_t kChannelCount = 16;
    static constexpr int32_t kQueueCapacity = 0x100000;
    static constexpr int32_t kVideoQueueRecords = 1;
    static constexpr int32_t kAudioQueueRecords = 30;
    static constexpr int32_t kMiscQueueRecords = 0x7FFFFFFF;
    // A play request that repeats the last one within this time is dropped.
    static constexpr uint32_t kRepeatWindowMs = 500;

    // Hands the records of one queue to the client's listener.
    class MediaDispatcher : public LoopingThread {
    public:
        // Its thread is made when the first record goes into the queue, once it is started on demand.
        MediaDispatcher(PlaybackClient& client, BlockingQueue& queue, IPlaybackListener* listener);
        ~MediaDispatcher() override;

        void setListener(IPlaybackListener* listener) { _listener = listener; }
        // Also wakes a paused dispatcher and closes its queue, so that a waiting take returns.
        void stop() override;

    protected:
        void runOnce() override;

    private:
        void dispatchMedia(int32_t handle, IPlaybackListener& listener, const uint8_t* record,
                           int32_t length);

        PlaybackClient& _client;
        BlockingQueue& _queue;
        // Left uninitialised: only the pages that records reach become resident.
        std::unique_ptr<uint8_t[]> _record;
        std::atomic<IPlaybackListener*> _listener;
    };

    PlaybackClient();
    PlaybackClient(const PlaybackClient&) = delete;
    PlaybackClient& operator=(const PlaybackClient&) = delete;
    // Stops and deletes the dispatchers and queues.
    ~PlaybackClient() override;

    void sendRequest(const PlaybackRequest& request) override;
    void sendStop() override;
    void resume(const BitMask32& channels) override;
    void notifyPlayStarted(const PlaybackRequest& request) override;
    void deliverFrame(const MediaFrame& frame, bool flag, const MediaPosition& position,
                      const PlaybackRequest& request) override;
    void notifyStopped(uint32_t reason) override;
    void notifyChannelsChanged(const BitMask32& channels) override;
    void setCurrentRequest(const PlayRequest& request) override;

    // The transport.
    virtual void open(int32_t bufferSize) = 0;
    virtual void close() = 0;
    virtual void sendPause(const MediaPosition& position) = 0;
    virtual void sendPlay(const PlayRequest& request) = 0;
    virtual void sendJumpToPosition(const MediaPosition& position, uint64_t mediaId) = 0;
    virtual void sendJumpToEvent(const MediaPosition& position, const BitMask32& channels) = 0;
    virtual void sendJumpToMediaId(uint32_t value, uint64_t mediaId, const BitMask32& channels) = 0;
    virtual void sendJumpToNearPosition(const MediaPosition& position, const DateTime& time, int32_t value,
                                        const BitMask32& channels) = 0;
    virtual int32_t sessionHandle() = 0;
    // Answers the handle of the new connection, -1 when none could be started.
    virtual int32_t connect(const char* address, uint16_t port, const char* user, const void* password,
                            int32_t passwordLength, int32_t passwordForm) = 0;
    virtual void disconnect() = 0;
    virtual bool isConnected() = 0;
    virtual uint32_t maxMediaSize() = 0;
    virtual bool backupNetworkFailSupported() { return false; }
    virtual const RemoteAudioInfo* remoteAudioInfo() { return nullptr; }
    virtual void requestRecordingCalendar() = 0;
    virtual void requestRecordingTimeTable(const Interval& interval, const BitMask32& channels) = 0;
    virtual void requestSectionList(const Interval& interval, const BitMask32& channels) = 0;
    virtual void requestEventCalendar() = 0;
    virtual void requestEventList(const EventListRequest& request) = 0;
    virtual void requestEventListContinue(uint32_t maxItemCount, bool forward) = 0;
    virtual void requestTextInCalendar() = 0;
    virtual void requestTextInList(const Interval& interval, const std::vector<std::string>& texts,
                                   bool ignoreCase, uint32_t maxItemCount) = 0;
    virtual void requestTextInListContinue(uint32_t maxItemCount, bool forward) = 0;
    virtual void requestPlaybackInterval(const Interval& interval) = 0;
    virtual void requestStorageList() = 0;
    // Raises storageChanging; answers 0.
    virtual int32_t requestStorageChange(const char* storageId);

    // Keeps the window and the listener, makes the queues and their dispatchers, starts the 33 threads and
    // opens the transport with 1 MiB. Called once.
    void start(platform::ui::HWND window, IPlaybackListener* listener);
    // The listener of the client and its dispatchers; leaves backup mode.
    void setListener(IPlaybackListener* listener);
    // Ends every thread that calls the listener: the transport's, then the dispatchers' (their queues stay,
    // closed). The client still takes stop requests. Called before a listener goes away.
    void halt();
    // In backup mode every frame goes through the misc queue, in order, to the listener.
    void setBackupMode(bool backupMode) { _backupMode = backupMode; }
    bool backupMode() const { return _backupMode; }
    // Raises play with the request unless it repeats the last one (play type, direction, argument and
    // streams) within 500 ms of the tick clock; plays (type 1) always go through.
    void requestPlay(const PlayRequest& request);

    // The machine's events: the control raises play (its own jumps), stop and changeChannels; the
    // transport raises the rest.
    void play(const PlaybackRequest& request) { _stateMachine.play(request); }
    void stop() { _stateMachine.stop(); }
    void changeChannels(const BitMask32& channels) { _stateMachine.changeChannels(channels); }
    void stopped(uint32_t reason) { _stateMachine.stopped(reason); }
    // Runs the machine, then queues the frame outside its mutex.
    void frameReceived(const MediaFrame& frame, bool flag, const MediaPosition& position);
    void storageUnknown() { _stateMachine.storageUnknown(); }
    void disconnected() { _stateMachine.disconnected(); }
    void storageChanging() { _stateMachine.storageChanging(); }
    void storageKnown() { _stateMachine.storageKnown(); }

    PlaybackStateMachine& stateMachine() { return _stateMachine; }
    IPlaybackListener* listener() const { return _listener; }
    platform::ui::HWND window() const { return _window; }
    MediaPosition position();
    DateTime time();
    int32_t channel();
    uint64_t mediaId();
    PlayRequest currentRequest();
    bool isStopping() const { return _stopping; }
    RemoteSystemInfo systemInfo();
    ProductInfo productInfo();

protected:
    // The shared notifications of the transports.
    void sessionOpened(int32_t handle);
    void sessionClosed(int32_t handle, int32_t reason);
    void systemInfoReceived(int32_t handle, const RemoteSystemInfo& info);
    void productInfoReceived(int32_t handle, const ProductInfo& info);
    void postDateSet(DateSet& dates, int32_t handle, uint32_t message);
    void postTimeTable(TimeTable& slices, int32_t handle);
    void postStorageList(const StorageList& list, int32_t handle);
    void storageChangeDone(int32_t handle);
    void queueTextIn(int32_t handle, const TextInFrame& frame);

    // Stops and joins the dispatchers, then deletes them and their queues; a put still waiting returns.
    // Idempotent.
    void stopMediaDispatchers();

private:
    // Stops and joins the dispatchers; they and their queues stay.
    void haltMediaDispatchers();

    // A media record decided under the machine's mutex and queued after it.
    struct FrameDelivery {
        BlockingQueue* queue = nullptr;
        uint8_t prefix[playbackrecord::kMediaPrefixSize] = {};
        const uint8_t* data = nullptr;
        uint32_t dataLength = 0;
        bool reportTime = false;
        int32_t handle = 0;
        DateTime time;
    };

    void completeDelivery(const FrameDelivery& delivery);
    void forEachQueue(void (*action)(BlockingQueue&));
    void pauseDispatchers();
    void resumeDispatchers();
    int32_t cameraCount();

    platform::ui::HWND _window = 0;
    std::atomic<IPlaybackListener*> _listener{nullptr};
    std::array<std::unique_ptr<BlockingQueue>, kChannelCount> _videoQueues;
    std::array<std::unique_ptr<BlockingQueue>, kChannelCount> _audioQueues;
    std::unique_ptr<BlockingQueue> _miscQueue;
    PlaybackStateMachine _stateMachine{*this};
    // Guarded by the machine's mutex: the last frame delivered and the last request issued.
    MediaPosition _position;
    uint64_t _mediaId = 0;
    DateTime _time;
    int32_t _channel = -1;
    PlayRequest _currentRequest;
    // Serialises sendStop.
    Mutex _mutex;
    // Guards the recorder's information copies.
    Mutex _infoMutex;
    RemoteSystemInfo _systemInfo;
    ProductInfo _productInfo;
    std::atomic<bool> _stopping{false};
    // Guards the last request that requestPlay let through.
    Mutex _requestMutex;
    PlayRequest _lastRequest;
    uint32_t _lastRequestTick = 0;
    std::atomic<bool> _backupMode{false};
    // Where deliverFrame leaves its record while the machine's mutex is held; null outside frameReceived.
    FrameDelivery* _pendingDelivery = nullptr;
    std::array<std::unique_ptr<MediaDispatcher>, kChannelCount> _videoDispatchers;
    std::array<std::unique_ptr<MediaDispatcher>, kChannelCount> _audioDispatchers;
    std::unique_ptr<MediaDispatcher> _miscDispatcher;
};
