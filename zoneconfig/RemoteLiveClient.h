#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "basekit/BitMask32.h"
#include "basekit/thread/Mutex.h"
#include "protocol/live/LiveClientFacade.h"
#include "protocol/live/LiveClientPacketAnalyzer.h"

class ConnectionInfo;
class IRemoteLiveListener;

// What the client knows of one session. Fields are single words read across threads.
struct RemoteSessionState {
    std::atomic<int32_t> handle{-1};
    std::atomic<bool> connected{false};
    std::array<std::atomic<uint32_t>, 3> loginReply{};
    std::atomic<uint32_t> videoMask{0};

    bool loggedIn() const { return connected && loginReply[0] == 1; }
    bool busy() const { return connected || loginReply[0] == 1; }
    void clear();
};

// The zone tools' live client: one state record per session, a bounded wait for the sessions to stop,
// guarded sends, and every event it cares about handed on to one listener on the worker thread.
class RemoteLiveClient : public LiveClientFacade {
public:
    static constexpr uint32_t kStopTimeout = 3000;

    RemoteLiveClient(int32_t sessionCount, Dispatcher& dispatcher);
    ~RemoteLiveClient() override;

    void setListener(IRemoteLiveListener* listener) { _listener = listener; }
    // The session handle, or -1 when no session could start. An address that does not resolve throws.
    int32_t connect(const ConnectionInfo& info);
    // True once no session is busy; false after 3000 ms.
    bool waitStopped();
    void trySendVideoChannelMask(int32_t handle, const BitMask32& mask);
    void trySendPrivacyZoneCommand(int32_t handle, const IPrivacyZoneCommand& command);
    void trySendMotionZoneCommand(int32_t handle, const IMotionZoneCommand& command);
    // True when the handle's session is logged in.
    bool isLoggedIn(int32_t handle);

    ClientPacketAnalyzer* createPacketAnalyzer() override { return &_analyzer; }
    void connected(int32_t handle, void* clientData) override;
    void loggedIn(int32_t handle, const LoginResult& result) override;
    void loginRejected(int32_t handle, const LoginResult& result) override;
    void closed(int32_t handle, int32_t reason, void* clientData) override;
    void productInfoReceived(int32_t handle, const ProductInfo& info) override;
    void remoteSystemInfoReceived(int32_t handle, const RemoteSystemInfo& info) override;
    void mediaFrameReceived(int32_t handle, const MediaFrame& frame) override;
    void cameraInfoReceived(int32_t handle, const ICameraInfo& info) override;
    void finReceived(int32_t, const FinOption&) override {}
    void eventInfoReceived(int32_t, const INetEventInfo&) override {}
    void ptzPresetListReceived(int32_t, const CameraPtzPresetListCommand&) override {}
    void alarmReceived(int32_t, const IAlarmCommand&) override {}
    void voiceReady(int32_t, const VoiceReadyCommand&) override {}
    void voiceStopped(int32_t, const VoiceStoppedCommand&) override {}
    void motionZoneInfoReceived(int32_t handle, const MotionZoneInfoCommand& zone) override;
    void privacyZoneInfoReceived(int32_t handle, const PrivacyZoneInfoCommand& zone) override;

private:
    RemoteSessionState* stateOf(int32_t handle);
    void storeLogin(int32_t handle, const LoginResult& result);

    std::atomic<IRemoteLiveListener*> _listener{nullptr};
    Mutex _mutex;
    LiveClientPacketAnalyzer _analyzer;
    std::vector<std::unique_ptr<RemoteSessionState>> _states;
};
