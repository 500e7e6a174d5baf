// The notifications that the playback transports share: state changes of the machine and copies of the
// recorder's records posted to the control's window.
#include <memory>

#include "platform/ui/Window.h"
#include "protocol/playback/PlaybackClient.h"
#include "protocol/playback/PlaybackMessages.h"
#include "protocol/util/BlockingQueue.h"

namespace {
template <class T>
void postCopy(platform::ui::HWND window, uint32_t message, int32_t handle, std::unique_ptr<T> copy) {
    // The copy is moved into the call, so this side keeps no pointer to it.
    platform::ui::postCell(window, message, static_cast<platform::ui::WPARAM>(handle), std::move(copy));
}
} // namespace

void PlaybackClient::sessionOpened(int32_t handle) {
    {
        // The block ends before the calls below, so the machine's mutex is not held by this guard
        // when storageUnknown raises its event.
        PlaybackStateMachine::Guard guard(_stateMachine);
        _position.clear();
    }
    resumeDispatchers();
    storageUnknown();
    platform::ui::postMessage(_window, WM_PLAYBACK_SESSION_OPENED, static_cast<platform::ui::WPARAM>(handle),
                              0);
}

void PlaybackClient::sessionClosed(int32_t handle, int32_t reason) {
    // While another connection is still up, the dispatchers keep running and the queued records
    // stay; the machine and the window are told in either case. The next sessionOpened resumes
    // paused dispatchers.
    if (!isConnected()) {
        pauseDispatchers();
        forEachQueue([](BlockingQueue& queue) { queue.clear(); });
    }
    disconnected();
    platform::ui::postMessage(_window, WM_PLAYBACK_SESSION_CLOSED, static_cast<platform::ui::WPARAM>(handle),
                              static_cast<platform::ui::LPARAM>(reason));
}

void PlaybackClient::systemInfoReceived(int32_t handle, const RemoteSystemInfo& info) {
    {
        MutexLock guard(_infoMutex);
        _systemInfo = info;
    }
    // The window gets a copy of its own, so a later update of _systemInfo cannot change what it
    // reads.
    postCopy(_window, WM_PLAYBACK_SYSTEM_INFO, handle, std::make_unique<RemoteSystemInfo>(info));
}

void PlaybackClient::productInfoReceived(int32_t handle, const ProductInfo& info) {
    {
        MutexLock guard(_infoMutex);
        _productInfo = info;
    }
    postCopy(_window, WM_PLAYBACK_PRODUCT_INFO, handle, std::make_unique<ProductInfo>(info));
}

// Moves the contents out of dates, so the caller must not rely on them afterwards.
void PlaybackClient::postDateSet(DateSet& dates, int32_t handle, uint32_t message) {
    postCopy(_window, message, handle, std::make_unique<DateSet>(std::move(dates)));
}

void PlaybackClient::postTimeTable(TimeTable& slices, int32_t handle) {
    postCopy(_window, WM_PLAYBACK_TIME_TABLE, handle, std::make_unique<TimeTable>(std::move(slices)));
}

// The list is const and is therefore copied, unlike the date sets and the time table.
void PlaybackClient::postStorageList(const StorageList& list, int32_t handle) {
    postCopy(_window, WM_PLAYBACK_STORAGE_LIST, handle, std::make_unique<StorageList>(list));
}

void PlaybackClient::storageChangeDone(int32_t handle) {
    // Raised before the message is posted, so the window hears of the change only after the
    // machine does.
    storageKnown();
    platform::ui::postMessage(_window, WM_PLAYBACK_STORAGE_CHANGED, static_cast<platform::ui::WPARAM>(handle),
                              0);
}

RemoteSystemInfo PlaybackClient::systemInfo() {
    MutexLock guard(_infoMutex);
    // The result is copied before the guard is released, so the caller reads it without the mutex.
    return _systemInfo;
}

ProductInfo PlaybackClient::productInfo() {
    MutexLock guard(_infoMutex);
    return _productInfo;
}

// Called by the dispatchers for each audio frame; reading just the count avoids copying the whole
// record.
int32_t PlaybackClient::cameraCount() {
    MutexLock guard(_infoMutex);
    return _systemInfo.cameraCount();
}

void PlaybackClient::pauseDispatchers() {
    for (int32_t ch = 0; ch < kChannelCount; ++ch) {
        // The video pointer answers for both, so a channel's video and audio dispatchers must
        // exist or be absent together. With none made, the call does nothing.
        if (_videoDispatchers[ch]) {
            _videoDispatchers[ch]->pause();
            _audioDispatchers[ch]->pause();
        }
    }
    if (_miscDispatcher) {
        _miscDispatcher->pause();
    }
}

void PlaybackClient::resumeDispatchers() {
    for (int32_t ch = 0; ch < kChannelCount; ++ch) {
        if (_videoDispatchers[ch]) {
            _videoDispatchers[ch]->resume();
            _audioDispatchers[ch]->resume();
        }
    }
    if (_miscDispatcher) {
        _miscDispatcher->resume();
    }
}
