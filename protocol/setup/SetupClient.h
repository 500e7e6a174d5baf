#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/Messages.h"
#include "protocol/DigitalSignageImportOption.h"
#include "protocol/FeatureSwitchOption.h"
#include "protocol/ValueOptions.h"
#include "protocol/facade/SessionRecord.h"
#include "protocol/setup/SetupClientFacade.h"
#include "protocol/setup/SetupClientPacketAnalyzer.h"

// The viewer control's setup client: one setup session on the setup dispatcher. It announces the setup
// features the computer supports, turns every event of the session into a message to the control's
// window, and makes the few sends of the remote setup dialog, the titles dialog and the upgrade sender.
// Its own sends do nothing while it is not logged in.
class SetupClient : public SetupClientFacade {
public:
    // The wait between two tries of an upload send whose lane is full.
    using RetryPause = std::function<void()>;
    static constexpr uint32_t kRetryMs = 10001;
    static constexpr uint32_t kPackageRetryMs = 60001;
    static constexpr uint32_t kRetryPauseMs = 100;

    SetupClient(Dispatcher& dispatcher, platform::ui::HWND window);
    ~SetupClient() override;

    void sendNetworkInput(const NetworkInput& input);
    void sendTitleInfo(const TitleInfo& info);
    // The three steps of a firmware upload. A full send lane is retried, with the retry pause between two
    // tries, for 10 s (60 s for a chunk); then SendQueueOverflowException.
    void sendUpgradePackageInfo(int32_t infoLength, int32_t size);
    void sendUpgradePackage(int32_t index, const char* data, int32_t length);
    void sendUpgradePackageDone(int32_t lastIndex, int32_t size);
    void sendFileTransferFeedBack(int32_t handle, FileTransferFeedBack value);
    // Ends the session; the close code reaches the window unchanged.
    void disconnect();

    bool isLoggedIn() const { return _record.isReady(); }
    // The handle of the session, -1 when there is none.
    int32_t sessionHandle();
    const std::string& webSetupText() const { return _webSetupText; }
    // The default pumps the calling thread's messages and sleeps 100 ms; tests pause on their own clock.
    void setRetryPause(RetryPause pause);

    void closed(int32_t handle, int32_t reason, void* clientData) override;
    void sendCompleted(int32_t handle) override;
    void connected(int32_t handle, void* clientData) override;
    void loggedIn(int32_t handle, const LoginResult& result) override;
    void loginRejected(int32_t handle, const LoginResult& result) override;
    void finReceived(int32_t handle, const FinOption& option) override;
    void syncOptionsReceived(int32_t handle, SyncOptionList& options) override;
    void remoteSystemInfoReceived(int32_t handle, const RemoteSystemInfo& info) override;
    void digitalSignageImportReceived(int32_t handle, const DigitalSignageImportOption& option) override;
    ClientPacketAnalyzer* createPacketAnalyzer() override { return &_analyzer; }
    void message303Received(int32_t handle) override;
    void message304Received(int32_t handle) override;
    void screenInfoReceived(int32_t handle, const ScreenInfo& info) override;
    void screenImageReceived(int32_t handle, const ScreenImage& image) override;
    void upgradeReadyReceived(int32_t handle, const UpgradeReady& ready) override;
    void upgradeResultReceived(int32_t handle, const UpgradeResult& result) override;
    void titleInfoReceived(int32_t handle, const TitleInfo& info) override;
    void exportRequestReceived(int32_t handle, uint32_t value) override;
    void fileTransferGetReceived(int32_t handle, uint32_t type) override;
    void fileTransferStartReceived(int32_t handle, uint32_t value) override;
    void fileTransferDataReceived(int32_t handle, const FileTransferData& data) override;
    void fileTransferFeedBackReceived(int32_t handle, uint32_t value) override;
    void motionZoneReadyReceived(int32_t handle, const MotionZoneReady& ready) override;
    void privacyZoneReadyReceived(int32_t handle, const PrivacyZoneReady& ready) override;

private:
    // Tries send until it no longer meets a full lane or the time is up.
    void retrySend(uint32_t limitMs, int32_t line, const char* function,
                   const std::function<void(int32_t)>& send);

    std::string _webSetupText;
    platform::ui::HWND _window;
    SetupClientPacketAnalyzer _analyzer;
    SessionRecord _record;
    DigitalSignageImportOption _signageOption;
    MotionZoneOption _motionZoneOption;
    PrivacyZoneOption _privacyZoneOption;
    EnableSetupBtsOption _setupButtonsOption;
    RetryPause _retryPause;
};
