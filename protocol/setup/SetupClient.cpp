/*
 * Runs one setup session for a window: events become window messages, and the window's requests
 * become sends. The connection events keep a shared record, which the sends consult for the login
 * state and which closed resets. Plain values travel inside the message, some objects are copied
 * to the heap for it, and others are passed by address. Upload sends go through a common retry
 * loop.
 */
#include "protocol/setup/SetupClient.h"

#include "basekit/DebugOutput.h"
#include "basekit/thread/Thread.h"
#include "platform/sys/TickClock.h"
#include "platform/ui/Window.h"
#include "protocol/RemoteSystemInfo.h"
#include "protocol/TextOption.h"
#include "protocol/session/SendQueueOverflowException.h"
#include "protocol/setup/SetupMessages.h"

using platform::ui::LPARAM;
using platform::ui::postCell;
using platform::ui::postMessage;
using platform::ui::sendMessage;
using platform::ui::WPARAM;

namespace {
constexpr const char* kSourceFile = ".\\network\\SetupClient";
constexpr uint32_t kSetupButtons = 0x1F;
constexpr uint32_t kIgnoredExport = 100;

// Window messages are handled inside this call, so window code can run in the middle of an upload
// send that is being retried.
void pauseAndPump() {
    platform::ui::pumpMessages();
    Thread::sleep(SetupClient::kRetryPauseMs);
}
} // namespace

SetupClient::SetupClient(Dispatcher& dispatcher, platform::ui::HWND window)
    : SetupClientFacade(1, dispatcher), _window(window), _retryPause(&pauseAndPump) {
    // 0x1F turns on the five lowest bits.
    _setupButtonsOption.setMask(kSetupButtons);
    // The list is given addresses of this object's own members, not of heap copies.
    _syncOptions.push(&_signageOption);
    _syncOptions.push(&_motionZoneOption);
    _syncOptions.push(&_privacyZoneOption);
    _syncOptions.push(&_setupButtonsOption);
}

// Closing here, while the members still exist, lets events raised by the close reach this class's
// overrides and its record.
SetupClient::~SetupClient() {
    close();
}

void SetupClient::setRetryPause(RetryPause pause) {
    // An empty function selects the default, so retrySend can call the pause without a check.
    _retryPause = pause ? std::move(pause) : RetryPause(&pauseAndPump);
}

// The table mutex covers the lookup alone; the session may end once the handle has been returned.
int32_t SetupClient::sessionHandle() {
    MutexLock guard(_tableMutex);
    return handleOfSlot(0);
}

void SetupClient::sendNetworkInput(const NetworkInput& input) {
    const int32_t handle = sessionHandle();
    if (isLoggedIn() && handle != -1) {
        // The class name is needed: this class's method of the same name hides the one that takes
        // a handle.
        SetupClientFacade::sendNetworkInput(handle, input);
    }
}

void SetupClient::sendTitleInfo(const TitleInfo& info) {
    debugPrint("SetupClient::sendTitleInfo");
    const int32_t handle = sessionHandle();
    if (isLoggedIn() && handle != -1) {
        SetupClientFacade::sendTitleInfo(handle, &info);
    }
}

// Checks login and handle once, then makes every try with that handle. Time is checked before a
// try: with a limit of 10001, one at 10000 ms still goes out, and at 10001 ms the overflow
// exception is thrown. Other exceptions pass straight to the caller.
void SetupClient::retrySend(uint32_t limitMs, int32_t line, const char* function,
                            const std::function<void(int32_t)>& send) {
    const int32_t handle = sessionHandle();
    if (!isLoggedIn() || handle == -1) {
        return;
    }
    const uint32_t start = platform::sys::getTickCount();
    while (platform::sys::ticksSince(start, platform::sys::getTickCount()) < limitMs) {
        try {
            send(handle);
            return;
        } catch (const SendQueueOverflowException&) {
            _retryPause();
        }
    }
    throw SendQueueOverflowException(kSourceFile, line, function);
}

void SetupClient::sendUpgradePackageInfo(int32_t infoLength, int32_t size) {
    debugPrint("SetupClient::sendUpgradePackageInfo");
    // Line and function are taken here, so the exception names this upload step and not the shared
    // loop.
    retrySend(kRetryMs, __LINE__, __PRETTY_FUNCTION__,
              [&](int32_t handle) { SetupClientFacade::sendUpgradePackageInfo(handle, infoLength, size); });
}

void SetupClient::sendUpgradePackage(int32_t index, const char* data, int32_t length) {
    debugPrint("SetupClient::sendUpgradePackage");
    retrySend(kPackageRetryMs, __LINE__, __PRETTY_FUNCTION__,
              [&](int32_t handle) { SetupClientFacade::sendUpgradePackage(handle, index, data, length); });
}

void SetupClient::sendUpgradePackageDone(int32_t lastIndex, int32_t size) {
    debugPrint("SetupClient::sendUpgradePackageDone");
    retrySend(kRetryMs, __LINE__, __PRETTY_FUNCTION__,
              [&](int32_t handle) { SetupClientFacade::sendUpgradePackageDone(handle, lastIndex, size); });
}

// Uses the caller's handle, not a looked-up one, and does not retry a full lane.
void SetupClient::sendFileTransferFeedBack(int32_t handle, FileTransferFeedBack value) {
    if (isLoggedIn() && handle != -1) {
        SetupClientFacade::sendFileTransferFeedBack(handle, value);
    }
}

void SetupClient::disconnect() {
    for (int32_t slot = 0; slot < slotCount(); ++slot) {
        const int32_t handle = handleOfSlot(slot);
        if (handle != -1) {
            // Set before the call, since closed resets the record: a flag set after that would
            // linger into the next session.
            _record.closeRequested = true;
            CommonFacade::disconnect(handle);
        }
    }
}

void SetupClient::closed(int32_t handle, int32_t reason, void*) {
    // Reset before posting, so the window finds the record already empty when it handles the
    // message.
    _record.reset();
    postMessage(_window, WM_SETUP_CLOSED, static_cast<WPARAM>(handle), static_cast<LPARAM>(reason));
}

void SetupClient::sendCompleted(int32_t handle) {
    postMessage(_window, WM_SETUP_SEND_COMPLETED, static_cast<WPARAM>(handle), 0);
}

void SetupClient::connected(int32_t handle, void*) {
    setSessionData(handle, &_record);
    _record.connected = true;
}

void SetupClient::loggedIn(int32_t handle, const LoginResult& result) {
    // A handle no longer in the table must not overwrite the record; the message below is posted
    // all the same.
    if (indexOfHandle(handle) != -1) {
        _record.storeLogin(result);
    }
    postMessage(_window, WM_SETUP_LOGGED_IN, static_cast<WPARAM>(handle), 0);
}

// Keeps the result in the record but posts nothing.
void SetupClient::loginRejected(int32_t handle, const LoginResult& result) {
    if (indexOfHandle(handle) != -1) {
        _record.storeLogin(result);
    }
}

void SetupClient::finReceived(int32_t, const FinOption&) {
    postMessage(_window, WM_SETUP_FIN, 0, 0);
}

void SetupClient::syncOptionsReceived(int32_t handle, SyncOptionList& options) {
    if (auto* webSetup = static_cast<WebSetupOption*>(options.find(SYNC_OPTION_WEB_SETUP))) {
        // The message carries just the handle; the window fetches the text with webSetupText. A
        // newer option replaces the text even if the window has not read it yet.
        _webSetupText = webSetup->text();
        postMessage(_window, WM_SETUP_WEB_SETUP, static_cast<WPARAM>(handle), 0);
    }
}

// The message gets its own copy, because the caller's object need not outlive this call.
void SetupClient::remoteSystemInfoReceived(int32_t handle, const RemoteSystemInfo& info) {
    postCell(_window, WM_SETUP_SYSTEM_INFO, static_cast<WPARAM>(handle),
             std::make_unique<RemoteSystemInfo>(info));
}

void SetupClient::digitalSignageImportReceived(int32_t handle, const DigitalSignageImportOption& option) {
    postCell(_window, WM_SETUP_SIGNAGE_IMPORT, static_cast<WPARAM>(handle),
             std::make_unique<DigitalSignageImportOption>(option));
}

void SetupClient::message303Received(int32_t handle) {
    postMessage(_window, WM_SETUP_MESSAGE_303, static_cast<WPARAM>(handle), 0);
}

void SetupClient::message304Received(int32_t handle) {
    postMessage(_window, WM_SETUP_MESSAGE_304, static_cast<WPARAM>(handle), 0);
}

// The window receives the address of the caller's object, so it must copy what it wants to keep
// while it handles the message.
void SetupClient::screenInfoReceived(int32_t handle, const ScreenInfo& info) {
    sendMessage(_window, WM_SETUP_SCREEN_INFO, static_cast<WPARAM>(handle), reinterpret_cast<LPARAM>(&info));
}

void SetupClient::screenImageReceived(int32_t handle, const ScreenImage& image) {
    sendMessage(_window, WM_SETUP_SCREEN_IMAGE, static_cast<WPARAM>(handle),
                reinterpret_cast<LPARAM>(&image));
}

void SetupClient::upgradeReadyReceived(int32_t handle, const UpgradeReady& ready) {
    postCell(_window, WM_SETUP_UPGRADE_READY, static_cast<WPARAM>(handle),
             std::make_unique<UpgradeReady>(ready));
}

void SetupClient::upgradeResultReceived(int32_t handle, const UpgradeResult& result) {
    // Packs both numbers into one parameter, the error above the low 16 bits of the result: error
    // 2 and result 3 give 2 * 65536 + 3 = 131075. The error is widened first, so the product is
    // formed in 64 bits.
    const auto code =
        static_cast<LPARAM>(static_cast<int64_t>(result.error) * 65536 + (result.result & 0xFFFF));
    postMessage(_window, result.result == 0 ? WM_SETUP_UPGRADE_SUCCEEDED : WM_SETUP_UPGRADE_FAILED,
                static_cast<WPARAM>(handle), code);
}

void SetupClient::titleInfoReceived(int32_t handle, const TitleInfo& info) {
    postCell(_window, WM_SETUP_TITLE_INFO, static_cast<WPARAM>(handle), std::make_unique<TitleInfo>(info));
}

void SetupClient::exportRequestReceived(int32_t handle, uint32_t value) {
    // This one value is dropped without telling the window.
    if (value != kIgnoredExport) {
        sendMessage(_window, WM_SETUP_EXPORT_REQUEST, static_cast<WPARAM>(handle),
                    static_cast<LPARAM>(value));
    }
}

void SetupClient::fileTransferGetReceived(int32_t handle, uint32_t type) {
    sendMessage(_window, WM_SETUP_FILE_TRANSFER_GET, static_cast<WPARAM>(handle), static_cast<LPARAM>(type));
}

void SetupClient::fileTransferStartReceived(int32_t handle, uint32_t value) {
    sendMessage(_window, WM_SETUP_FILE_TRANSFER_START, static_cast<WPARAM>(handle),
                static_cast<LPARAM>(value));
}

// Passed by address like the screen image, so a chunk the window wants later must be copied during
// the message.
void SetupClient::fileTransferDataReceived(int32_t handle, const FileTransferData& data) {
    sendMessage(_window, WM_SETUP_FILE_TRANSFER_DATA, static_cast<WPARAM>(handle),
                reinterpret_cast<LPARAM>(&data));
}

void SetupClient::fileTransferFeedBackReceived(int32_t handle, uint32_t value) {
    sendMessage(_window, WM_SETUP_FILE_TRANSFER_FEEDBACK, static_cast<WPARAM>(handle),
                static_cast<LPARAM>(value));
}

// Copied for the message, as the system information is.
void SetupClient::motionZoneReadyReceived(int32_t handle, const MotionZoneReady& ready) {
    postCell(_window, WM_SETUP_MOTION_ZONE_READY, static_cast<WPARAM>(handle),
             std::make_unique<MotionZoneReady>(ready));
}

void SetupClient::privacyZoneReadyReceived(int32_t handle, const PrivacyZoneReady& ready) {
    postCell(_window, WM_SETUP_PRIVACY_ZONE_READY, static_cast<WPARAM>(handle),
             std::make_unique<PrivacyZoneReady>(ready));
}
