#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "basekit/DateTime.h"
#include "platform/ui/Window.h"
#include "protocol/FinOption.h"
#include "protocol/ProductInfo.h"
#include "protocol/RemoteSystemInfo.h"
#include "protocol/playback/IPlaybackListener.h"
#include "protocol/playback/PlaybackLists.h"
#include "support/ui/MessageLog.h"

// The control's window as the tests see it: every message in order, and the objects of the cells.
// The lParam of a cell's message is kept as 0.
class MessageWindow : public MessageLogWindow<WindowMessage> {
public:
    using Message = WindowMessage;

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

    std::vector<std::pair<uint32_t, DateSet>> dateSets;
    std::vector<TimeTable> timeTables;
    std::vector<EventList> eventLists;
    std::vector<TextInList> textInLists;
    std::vector<StorageList> storageLists;
    std::vector<FinOption> fins;
    std::vector<ProductInfo> products;
    std::vector<RemoteSystemInfo> systems;
};

// One call of the playback listener.
struct ListenerCall {
    enum Kind {
        SECTION_LIST,
        AUDIO,
        VIDEO,
        TEXT_IN,
        DATA,
        STOPPED,
        STATE_CHANGED,
        AUDIO_STOPPED,
        TIME_CHANGED
    };

    explicit ListenerCall(Kind kind) : kind(kind) {}

    Kind kind;
    int32_t handle = 0;
    std::thread::id thread;
    uint64_t mediaId = 0;
    int32_t camera = -1;
    uint16_t sequence = 0;
    int32_t speed = 0;
    bool flag = false;
    // The stop reason, the play type, the channel mask or an audio frame's sample rate.
    uint32_t value = 0;
    DateTime time;
    std::string text;
    std::vector<uint8_t> payload;
    SectionIds sections;
};

// A listener that records every call. It can hold video frames back (the call waits until released), as
// a slow display does.
class RecordingListener : public IPlaybackListener {
public:
    void playbackSectionList(int32_t handle, const BitMask32& channels, const Interval& interval,
                             const SectionIds& sections) override;
    void playbackAudioFrame(int32_t handle, const MediaFrame& frame) override;
    void playbackVideoFrame(int32_t handle, bool flag, int32_t speed, const MediaFrame& frame) override;
    void playbackTextIn(int32_t handle, const TextInFrame& frame) override;
    void playbackData(int32_t handle, bool flag, int32_t speed, const MediaFrame& frame) override;
    void playbackStopped(int32_t handle, uint32_t reason) override;
    void playbackStateChanged(int32_t handle, uint32_t playType) override;
    void playbackAudioStopped(int32_t handle, const BitMask32& channels) override;
    void playbackTimeChanged(int32_t handle, const DateTime& time) override;

    std::vector<ListenerCall> calls() const;
    std::vector<ListenerCall> callsOf(ListenerCall::Kind kind) const;
    size_t count(ListenerCall::Kind kind) const;
    // Waits (real time) until count(kind) reaches n.
    bool waitFor(ListenerCall::Kind kind, size_t n,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void clear();

    // While held, a video call waits inside the listener; heldCalls counts the calls waiting.
    void holdVideo(bool hold);
    size_t heldCalls() const;

private:
    void add(ListenerCall call);
    ListenerCall frameCall(ListenerCall::Kind kind, int32_t handle, const MediaFrame& frame);

    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<ListenerCall> _calls;
    bool _hold = false;
    size_t _held = 0;
};

// The media ids of the calls, in order.
std::vector<uint64_t> mediaIds(const std::vector<ListenerCall>& calls);
