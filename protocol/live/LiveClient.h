#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "basekit/BitMask32.h"
#include "basekit/thread/Mutex.h"
#include "platform/ui/Messages.h"
#include "protocol/ProductInfo.h"
#include "protocol/facade/SessionRecord.h"
#include "protocol/live/LiveClientFacade.h"
#include "protocol/live/LiveClientPacketAnalyzer.h"
#include "basekit/thread/LoopingThread.h"

class BlockingQueue;
class ILiveListener;
class ILiveSiteTable;

// The viewer control's live client: 64 live sessions on the live dispatcher. Requests go out only on
// ready connections and only when they change something; media frames go into the control's queues by
// screen tile and reach its live listener on one media dispatcher thread per queue; every other event
// becomes a message to the control's window. It never calls the host itself.
class LiveClient : public LiveClientFacade {
public:
    static constexpr int32_t kSlotCount = 64;
    static constexpr int32_t kVideoQueueCount = kSlotCount / 2;

    // Hands the records of one queue to the live listener.
    class MediaDispatcher : public LoopingThread {
    public:
        // Its thread is made when the first record goes into the queue, once it is started on demand.
        MediaDispatcher(int32_t kind, BlockingQueue& queue, int32_t recordSize, ILiveListener* listener);
        ~MediaDispatcher() override;

        // Also resumes a paused dispatcher and closes its queue, so that a waiting take returns.
        void stop() override;

    protected:
        void runOnce() override;

    private:
        void dispatch(const uint8_t* record, int32_t length);

        int32_t _kind;
        BlockingQueue& _queue;
        // Left uninitialised: only the pages that records reach become resident.
        std::unique_ptr<uint8_t[]> _record;
        ILiveListener* _listener;
    };

    explicit LiveClient(Dispatcher& liveDispatcher);
    ~LiveClient() override;

    // Keeps the queues (any may be null), the site table and the listener, starts one media dispatcher per
    // queue on demand, then opens the facade. videoQueues holds 32 entries.
    virtual void start(platform::ui::HWND window, BlockingQueue* const* videoQueues, int32_t videoRecordSize,
                       BlockingQueue* audioQueue, int32_t audioRecordSize, BlockingQueue* dataQueue,
                       int32_t dataRecordSize, ILiveSiteTable* siteTable, ILiveListener* listener);
    // Closes the facade, then stops, joins and deletes the media dispatchers.
    virtual void stop();

    // Makes the slot's connection record the session's client data; answers the handle.
    int32_t attachSession(int32_t handle);
    // Sent when the connection is ready and the mask differs from the last one sent; failures are
    // swallowed. The audio request then always tells the listener the new mask.
    void sendVideoChannelMask(int32_t handle, const BitMask32& mask);
    void sendAudioChannelMask(int32_t handle, const BitMask32& mask);
    // Sent when the connection is ready; failures are swallowed. The PTZ request answers 1 when sent.
    int32_t sendPtzCommand(int32_t handle, const ICameraPtzCommand& command);
    void sendAlarmCommand(int32_t handle, const IAlarmCommand& command);
    void sendVoiceCommand(int32_t handle, const IVoiceCommand& command);
    // The connection ends with reason 301.
    void disconnect(int32_t handle);
    void disconnectAll();

    bool isReady(int32_t handle);
    bool isAbleToPtzControl(int32_t handle);
    bool isConnected(int32_t handle);
    bool anyConnected();
    // Whether the handle's session, or any session, still holds a slot: connecting, connected or closing.
    bool hasSession(int32_t handle) { return handle != -1 && indexOfHandle(handle) != -1; }
    bool anySession();
    // The state of a media dispatcher (kind 0 video with its queue index, 1 audio, 4 data); Idle when
    // there is none.
    int32_t mediaDispatcherState(int32_t kind, int32_t index = 0);

    void connected(int32_t handle, void* clientData) override;
    void loggedIn(int32_t handle, const LoginResult& result) override;
    void loginRejected(int32_t handle, const LoginResult& result) override;
    void closed(int32_t handle, int32_t reason, void* clientData) override;
    void finReceived(int32_t handle, const FinOption& option) override;
    void syncOptionsReceived(int32_t handle, SyncOptionList& options) override;
    void remoteSystemInfoReceived(int32_t handle, const RemoteSystemInfo& info) override;
    ClientPacketAnalyzer* createPacketAnalyzer() override { return &_analyzer; }
    void mediaFrameReceived(int32_t handle, const MediaFrame& frame) override;
    void cameraInfoReceived(int32_t handle, const ICameraInfo& info) override;
    void eventInfoReceived(int32_t handle, const INetEventInfo& info) override;
    void ptzPresetListReceived(int32_t handle, const CameraPtzPresetListCommand& list) override;
    void alarmReceived(int32_t handle, const IAlarmCommand& alarm) override;
    void voiceReady(int32_t handle, const VoiceReadyCommand& ready) override;
    void voiceStopped(int32_t handle, const VoiceStoppedCommand& stopped) override;

private:
    // The connection record of a handle's slot; null for an unknown handle.
    SessionRecord* recordOf(int32_t handle);
    // Video frames of a camera wait for its key frame after the connection came up.
    bool passesKeyFrameGate(int32_t handle, const MediaFrame& frame);
    // The queue of a frame shown in the tile, and the largest record its dispatcher takes.
    BlockingQueue* queueFor(const MediaFrame& frame, int32_t tile);
    void queueFrame(int32_t handle, const MediaFrame& frame, BlockingQueue& queue);
    // Pauses the dispatchers and empties their queues, or resumes them.
    void pauseMedia();
    void resumeMedia();
    std::vector<MediaDispatcher*> mediaDispatchers();

    platform::ui::HWND _window = 0;
    LiveClientPacketAnalyzer _analyzer;
    std::array<SessionRecord, kSlotCount> _records;
    std::array<BlockingQueue*, kVideoQueueCount> _videoQueues{};
    BlockingQueue* _audioQueue = nullptr;
    BlockingQueue* _dataQueue = nullptr;
    ILiveSiteTable* _siteTable = nullptr;
    ILiveListener* _listener = nullptr;
    Mutex _mutex;
    std::map<int32_t, uint32_t> _keyFrameMasks;
    ProductInfo _productInfo{1, 3, "Quvel3", "1.0.0"};
    std::array<std::unique_ptr<MediaDispatcher>, kVideoQueueCount> _videoDispatchers;
    std::unique_ptr<MediaDispatcher> _audioDispatcher;
    std::unique_ptr<MediaDispatcher> _dataDispatcher;
};
