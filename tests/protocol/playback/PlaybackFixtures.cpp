/*
 * Keeps what playback code delivers through two outlets, window messages and listener callbacks,
 * so that tests can compare it later. The window handler stores the object behind a cell message
 * in the list for its type, then logs the message. A listener callback builds a ListenerCall and
 * hands it to add, which appends it under the mutex and wakes waiters. One condition variable
 * serves waitFor and the video hold, so a test thread can pause the thread that delivers frames
 * and wait for its results.
 */
#include "PlaybackFixtures.h"

#include "basekit/BitMask32.h"
#include "basekit/Interval.h"
#include "codec/MediaFrame.h"
#include "codec/TextInFrame.h"
#include "protocol/playback/PlaybackMessages.h"

using platform::ui::LPARAM;
using platform::ui::LRESULT;
using platform::ui::takeCell;
using platform::ui::WPARAM;

// A message named in the switch must carry a cell of the type its case expects, because the result
// of takeCell is dereferenced directly. Other messages may carry any lParam.
LRESULT MessageWindow::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    LPARAM kept = 0;
    switch (message) {
    case WM_PLAYBACK_RECORDING_CALENDAR:
    case WM_PLAYBACK_EVENT_CALENDAR:
    case WM_PLAYBACK_TEXT_IN_CALENDAR:
        // Three calendar messages share this list, so the message number is stored beside the
        // dates to tell them apart.
        dateSets.emplace_back(message, *takeCell<DateSet>(lParam));
        break;
    case WM_PLAYBACK_TIME_TABLE:
        timeTables.push_back(*takeCell<TimeTable>(lParam));
        break;
    case WM_PLAYBACK_EVENT_LIST:
        eventLists.push_back(*takeCell<EventList>(lParam));
        break;
    case WM_PLAYBACK_TEXT_IN_LIST:
        textInLists.push_back(*takeCell<TextInList>(lParam));
        break;
    case WM_PLAYBACK_STORAGE_LIST:
        storageLists.push_back(*takeCell<StorageList>(lParam));
        break;
    case WM_PLAYBACK_FIN:
        fins.push_back(*takeCell<FinOption>(lParam));
        break;
    case WM_PLAYBACK_PRODUCT_INFO:
        products.push_back(*takeCell<ProductInfo>(lParam));
        break;
    case WM_PLAYBACK_SYSTEM_INFO:
        systems.push_back(*takeCell<RemoteSystemInfo>(lParam));
        break;
    default:
        kept = lParam;
    }
    keep({message, wParam, kept});
    return 0;
}

// Fills the fields that audio, video and data calls share. It must run on the thread that delivers
// the frame, since it records the current thread id.
ListenerCall RecordingListener::frameCall(ListenerCall::Kind kind, int32_t handle, const MediaFrame& frame) {
    ListenerCall call{kind};
    call.handle = handle;
    call.thread = std::this_thread::get_id();
    call.mediaId = frame.mediaID();
    call.camera = frame.channel();
    call.sequence = frame.sequence();
    call.time = frame.dateTime();
    // The bytes are copied, so the record does not depend on the frame's lifetime. A frame with 5
    // payload bytes and 6 extension bytes gives 5 bytes here.
    call.payload.assign(frame.payload(), frame.payload() + frame.payloadSize());
    return call;
}

// Notified under the lock: a test that has seen the call may destroy the listener as soon as the
// dispatching thread lets the lock go, so that thread must not touch the listener after that.
void RecordingListener::add(ListenerCall call) {
    std::lock_guard<std::mutex> guard(_mutex);
    _calls.push_back(std::move(call));
    _changed.notify_all();
}

void RecordingListener::playbackSectionList(int32_t handle, const BitMask32& channels, const Interval&,
                                            const SectionIds& sections) {
    // The thread id is not set for this kind, so it keeps its default value and cannot be compared
    // with a real thread.
    ListenerCall call{ListenerCall::SECTION_LIST};
    call.handle = handle;
    call.value = channels.getFlags();
    call.sections = sections;
    add(call);
}

void RecordingListener::playbackAudioFrame(int32_t handle, const MediaFrame& frame) {
    ListenerCall call = frameCall(ListenerCall::AUDIO, handle, frame);
    call.value = frame.width();
    add(call);
}

void RecordingListener::playbackVideoFrame(int32_t handle, bool flag, int32_t speed,
                                           const MediaFrame& frame) {
    ListenerCall call = frameCall(ListenerCall::VIDEO, handle, frame);
    call.flag = flag;
    call.speed = speed;
    {
        // This block must end before add is called, because add locks the same non-recursive
        // mutex. The call is recorded after the hold ends, so a held frame shows in heldCalls but
        // not yet in count or waitFor.
        std::unique_lock<std::mutex> lock(_mutex);
        ++_held;
        _changed.notify_all();
        // Waiting releases the mutex, so other callbacks and holdVideo can still run. With no hold
        // set the condition is already true and the call passes straight through.
        _changed.wait(lock, [this] { return !_hold; });
        --_held;
    }
    add(call);
}

void RecordingListener::playbackTextIn(int32_t handle, const TextInFrame& frame) {
    ListenerCall call{ListenerCall::TEXT_IN};
    call.handle = handle;
    call.thread = std::this_thread::get_id();
    call.mediaId = frame.mediaID();
    for (int32_t bit = 0; bit < 32; ++bit) {
        // Only a mask with exactly one bit matches: 0x2 gives camera 1, while 0 or 0x3 leaves
        // camera at -1.
        if (frame.channelMask().getFlags() == (1u << bit)) {
            call.camera = bit;
        }
    }
    call.value = frame.flags().getFlags();
    call.time = frame.dateTime();
    call.text = frame.text();
    add(call);
}

void RecordingListener::playbackData(int32_t handle, bool flag, int32_t speed, const MediaFrame& frame) {
    ListenerCall call = frameCall(ListenerCall::DATA, handle, frame);
    call.flag = flag;
    call.speed = speed;
    add(call);
}

void RecordingListener::playbackStopped(int32_t handle, uint32_t reason) {
    ListenerCall call{ListenerCall::STOPPED};
    call.handle = handle;
    call.thread = std::this_thread::get_id();
    call.value = reason;
    add(call);
}

void RecordingListener::playbackStateChanged(int32_t handle, uint32_t playType) {
    ListenerCall call{ListenerCall::STATE_CHANGED};
    call.handle = handle;
    call.value = playType;
    add(call);
}

void RecordingListener::playbackAudioStopped(int32_t handle, const BitMask32& channels) {
    ListenerCall call{ListenerCall::AUDIO_STOPPED};
    call.handle = handle;
    call.value = channels.getFlags();
    add(call);
}

void RecordingListener::playbackTimeChanged(int32_t handle, const DateTime& time) {
    ListenerCall call{ListenerCall::TIME_CHANGED};
    call.handle = handle;
    call.time = time;
    add(call);
}

std::vector<ListenerCall> RecordingListener::calls() const {
    std::lock_guard<std::mutex> guard(_mutex);
    return _calls;
}

std::vector<ListenerCall> RecordingListener::callsOf(ListenerCall::Kind kind) const {
    std::vector<ListenerCall> found;
    // Loops over a snapshot, so the mutex is held only while calls() copies the list.
    for (const ListenerCall& call : calls()) {
        if (call.kind == kind) {
            found.push_back(call);
        }
    }
    return found;
}

size_t RecordingListener::count(ListenerCall::Kind kind) const {
    return callsOf(kind).size();
}

bool RecordingListener::waitFor(ListenerCall::Kind kind, size_t n, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(_mutex);
    // Counts in _calls directly, since count would lock the mutex this thread already holds.
    // Earlier calls count too, unless cleared; n of 0 succeeds at once, and a timeout with too few
    // calls returns false.
    return _changed.wait_for(lock, timeout, [&] {
        size_t seen = 0;
        for (const ListenerCall& call : _calls) {
            seen += call.kind == kind ? 1 : 0;
        }
        return seen >= n;
    });
}

void RecordingListener::clear() {
    std::lock_guard<std::mutex> guard(_mutex);
    _calls.clear();
}

void RecordingListener::holdVideo(bool hold) {
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _hold = hold;
    }
    // Held video calls and waitFor sleep on the same variable, so waking just one thread could
    // pick the wrong one.
    _changed.notify_all();
}

size_t RecordingListener::heldCalls() const {
    std::lock_guard<std::mutex> guard(_mutex);
    return _held;
}

std::vector<uint64_t> mediaIds(const std::vector<ListenerCall>& calls) {
    std::vector<uint64_t> ids;
    for (const ListenerCall& call : calls) {
        ids.push_back(call.mediaId);
    }
    return ids;
}
