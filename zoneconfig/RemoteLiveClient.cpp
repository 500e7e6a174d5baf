/*
 * Tracks each live session in a RemoteSessionState and passes its events to one listener.
 * connect() picks a free record and hands it to the base class as client data; connected() and
 * closed() get it back, while the login callbacks find it by handle. The record's connected flag
 * and first login word decide whether sends go out and when waitStopped() is done. closed() clears
 * the record, which frees it for another session.
 */
#include "zoneconfig/RemoteLiveClient.h"

#include <thread>

#include "codec/MediaFrame.h"
#include "platform/sys/TickClock.h"
#include "platform/ui/Window.h"
#include "protocol/LoginCredentials.h"
#include "zoneconfig/IRemoteLiveListener.h"

namespace {
constexpr uint16_t kVideo = 0;
constexpr uint16_t kAudio = 1;
} // namespace

void RemoteSessionState::clear() {
    handle = -1;
    connected = false;
    for (auto& word : loginReply) {
        word = 0;
    }
    videoMask = 0;
}

// Records are held by pointer, so their addresses stay fixed while they serve as client data.
RemoteLiveClient::RemoteLiveClient(int32_t sessionCount, Dispatcher& dispatcher)
    : LiveClientFacade(sessionCount, dispatcher) {
    for (int32_t i = 0; i < sessionCount; ++i) {
        _states.push_back(std::make_unique<RemoteSessionState>());
    }
}

// Closing here, not in the base destructor, lets late callbacks still reach these overrides and
// the records.
RemoteLiveClient::~RemoteLiveClient() {
    close();
}

int32_t RemoteLiveClient::connect(const ConnectionInfo& info) {
    int32_t handle = -1;
    {
        // connected() takes the same lock, so on another thread it waits until the handle is
        // stored.
        MutexLock guard(_mutex);
        RemoteSessionState* free = nullptr;
        for (auto& state : _states) {
            if (!state->busy()) {
                free = state.get();
                break;
            }
        }
        if (!free) {
            return -1;
        }
        handle = ClientFacade::connect(info, free);
        if (handle != -1) {
            free->handle = handle;
        }
    }
    // The listener is told after the lock is released, so a slow one does not hold up connected().
    if (handle != -1) {
        // The pointer is read once into a local, so a setListener(nullptr) between test and call
        // cannot make it null. The listener must outlive any call in progress.
        if (IRemoteLiveListener* listener = _listener) {
            listener->OnConnecting(handle);
        }
    }
    return handle;
}

// Only watches the records and closes nothing itself; they become idle through closed(). The
// unsigned subtraction keeps the elapsed time right when the tick counter wraps.
bool RemoteLiveClient::waitStopped() {
    const uint32_t start = platform::sys::getTickCount();
    for (;;) {
        bool busy = false;
        for (const auto& state : _states) {
            busy = busy || state->busy();
        }
        if (!busy) {
            return true;
        }
        if (platform::sys::getTickCount() - start >= kStopTimeout) {
            return false;
        }
        // The worker may be waiting for this thread to serve a window call.
        platform::ui::serveSentMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

RemoteSessionState* RemoteLiveClient::stateOf(int32_t handle) {
    // Unused records hold -1 too, so without this test -1 would match one of them.
    if (handle == -1) {
        return nullptr;
    }
    for (auto& state : _states) {
        if (state->handle == handle) {
            return state.get();
        }
    }
    return nullptr;
}

bool RemoteLiveClient::isLoggedIn(int32_t handle) {
    const RemoteSessionState* state = stateOf(handle);
    return state && state->loggedIn() && indexOfHandle(handle) != -1;
}

// Sends a mask only when it differs from the last one. A cleared record holds 0, so after a
// reconnect a nonzero mask goes out again, while a first mask of 0 is skipped.
void RemoteLiveClient::trySendVideoChannelMask(int32_t handle, const BitMask32& mask) {
    try {
        RemoteSessionState* state = stateOf(handle);
        if (!state || !isLoggedIn(handle) || state->videoMask == mask.getFlags()) {
            return;
        }
        state->videoMask = mask.getFlags();
        sendVideoChannelMask(handle, mask);
    } catch (...) {
    }
}

// The command is dropped silently when the session is not logged in or the send throws, so the
// caller gets no result.
void RemoteLiveClient::trySendPrivacyZoneCommand(int32_t handle, const IPrivacyZoneCommand& command) {
    try {
        if (isLoggedIn(handle)) {
            sendPrivacyZoneCommand(handle, command);
        }
    } catch (...) {
    }
}

void RemoteLiveClient::trySendMotionZoneCommand(int32_t handle, const IMotionZoneCommand& command) {
    try {
        if (isLoggedIn(handle)) {
            sendMotionZoneCommand(handle, command);
        }
    } catch (...) {
    }
}

void RemoteLiveClient::connected(int32_t handle, void* clientData) {
    MutexLock guard(_mutex);
    auto* state = static_cast<RemoteSessionState*>(clientData);
    if (!state) {
        state = stateOf(handle);
    }
    if (state) {
        state->connected = true;
    }
}

void RemoteLiveClient::storeLogin(int32_t handle, const LoginResult& result) {
    if (RemoteSessionState* state = stateOf(handle)) {
        // loggedIn() and busy() compare this word with 1.
        state->loginReply[0] = static_cast<uint32_t>(result.code);
        state->loginReply[1] = result.rights;
        state->loginReply[2] = result.auxiliary;
    }
}

void RemoteLiveClient::loggedIn(int32_t handle, const LoginResult& result) {
    // Stored first, so that isLoggedIn() can already hold and the listener may send from
    // OnSessionOpened.
    storeLogin(handle, result);
    if (IRemoteLiveListener* listener = _listener) {
        listener->OnSessionOpened(handle);
    }
}

// The listener gets no call for a rejection.
void RemoteLiveClient::loginRejected(int32_t handle, const LoginResult& result) {
    storeLogin(handle, result);
}

void RemoteLiveClient::closed(int32_t handle, int32_t reason, void* clientData) {
    auto* state = static_cast<RemoteSessionState*>(clientData);
    if (!state) {
        state = stateOf(handle);
    }
    if (state) {
        // Cleared before the listener hears of it, so the record is already free in
        // OnDisconnected. The handle lookup has to come first, because clear() resets the handle.
        state->clear();
    }
    if (IRemoteLiveListener* listener = _listener) {
        // The listener takes reason by reference, but a change only reaches this function's copy.
        listener->OnDisconnected(handle, reason);
    }
}

void RemoteLiveClient::productInfoReceived(int32_t handle, const ProductInfo& info) {
    if (IRemoteLiveListener* listener = _listener) {
        listener->OnProductInfo(handle, info);
    }
}

void RemoteLiveClient::remoteSystemInfoReceived(int32_t handle, const RemoteSystemInfo& info) {
    if (IRemoteLiveListener* listener = _listener) {
        listener->OnSystemInfo(handle, info);
    }
}

void RemoteLiveClient::mediaFrameReceived(int32_t handle, const MediaFrame& frame) {
    IRemoteLiveListener* listener = _listener;
    if (!listener) {
        return;
    }
    // Frames of other media types are dropped.
    if (frame.mediaType() == kAudio) {
        listener->OnAudioFrame(handle, frame);
    } else if (frame.mediaType() == kVideo) {
        listener->OnVideoFrame(handle, frame);
    }
}

void RemoteLiveClient::cameraInfoReceived(int32_t handle, const ICameraInfo& info) {
    if (IRemoteLiveListener* listener = _listener) {
        listener->OnCameraInfo(handle, info);
    }
}

void RemoteLiveClient::motionZoneInfoReceived(int32_t handle, const MotionZoneInfoCommand& zone) {
    if (IRemoteLiveListener* listener = _listener) {
        listener->OnMotionZoneInfo(handle, zone);
    }
}

void RemoteLiveClient::privacyZoneInfoReceived(int32_t handle, const PrivacyZoneInfoCommand& zone) {
    if (IRemoteLiveListener* listener = _listener) {
        listener->OnPrivacyZoneInfo(handle, zone);
    }
}
