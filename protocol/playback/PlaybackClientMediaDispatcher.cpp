
/*
 * Drains one media queue and turns its byte records back into listener calls. runOnce takes a
 * record into the dispatcher's single buffer, reads the handle and the kind from its head and
 * picks the callback; media records go on to dispatchMedia, which rebuilds the frame around the
 * buffered bytes. The queue's first-record hook wakes the thread and captures this, so it has to
 * be cleared before the dispatcher goes away.
 */
#include "basekit/Buffer.h"
#include "basekit/thread/Thread.h"
#include "codec/MediaFrame.h"
#include "codec/TextInFrame.h"
#include "protocol/playback/IPlaybackListener.h"
#include "protocol/playback/PlaybackClient.h"
#include "protocol/playback/PlaybackSampleRate.h"
#include "protocol/util/BlockingQueue.h"

namespace {
constexpr int32_t kMachineOrder = 2;
} // namespace

PlaybackClient::MediaDispatcher::MediaDispatcher(PlaybackClient& client, BlockingQueue& queue,
                                                 IPlaybackListener* listener)
    : LoopingThread("PlaybackClient::MediaDispatcher", 1, 2), _client(client), _queue(queue),
      _record(new uint8_t[static_cast<size_t>(kQueueCapacity)]), _listener(listener) {
    _queue.setFirstRecordHook([this] { wake(); });
}

PlaybackClient::MediaDispatcher::~MediaDispatcher() {
    _queue.setFirstRecordHook(nullptr);
}

void PlaybackClient::MediaDispatcher::stop() {
    // Cleared first, so that a record arriving during the stop does not wake the thread again.
    _queue.setFirstRecordHook(nullptr);
    LoopingThread::stop();
    _queue.close();
}

void PlaybackClient::MediaDispatcher::runOnce() {
    const int32_t length = _queue.take(_record.get());
    if (length >= playbackrecord::kHeadSize) {
        Buffer record(_record.get(), length, kMachineOrder);
        const int32_t handle = record.getInt32();
        const auto kind = static_cast<uint32_t>(record.getInt32());
        // Read once into a local, so a setListener(nullptr) on another thread cannot slip between
        // the test and the call. Without a listener, records are still taken and dropped.
        IPlaybackListener* listener = _listener;
        if (listener) {
            switch (kind) {
            case playbackrecord::MEDIA:
                dispatchMedia(handle, *listener, _record.get(), length);
                break;
            case playbackrecord::TEXT_IN:
                if (length >= playbackrecord::kHeadSize + TextInFrame::SerializedSize) {
                    TextInFrame frame;
                    frame.deserialize(record);
                    listener->playbackTextIn(handle, frame);
                }
                break;
            case playbackrecord::STOPPED:
                if (length >= playbackrecord::kHeadSize + 4) {
                    listener->playbackStopped(handle, static_cast<uint32_t>(record.getInt32()));
                }
                break;
            default:
                break;
            }
        }
    }
    Thread::yield();
}

void PlaybackClient::MediaDispatcher::dispatchMedia(int32_t handle, IPlaybackListener& listener,
                                                    const uint8_t* bytes, int32_t length) {
    if (length < playbackrecord::kMediaPrefixSize || _client.isStopping()) {
        return;
    }
    Buffer record(const_cast<uint8_t*>(bytes), length, kMachineOrder);
    record.setPosition(playbackrecord::kHeadSize);
    const bool flag = record.getInt32() != 0;
    const int32_t speed = record.getInt32();
    record.setPosition(playbackrecord::kMediaHeaderOffset);
    MediaFrame frame;
    frame.deserialize(record);
    // If 100 bytes follow the prefix, a frame that claims 100 passes and one that claims 101 is
    // dropped. The length check above keeps the subtraction from going negative.
    if (frame.dataSize() > static_cast<uint32_t>(length - playbackrecord::kMediaPrefixSize)) {
        return;
    }
    // Points into the dispatcher's buffer, which the next take overwrites: a listener must copy
    // what it keeps.
    frame.setData(bytes + playbackrecord::kMediaPrefixSize);
    switch (frame.mediaType()) {
    case AudioMedia:
        // The listener finds an audio frame's sample rate in its width field.
        frame.setWidth(static_cast<uint16_t>(playbackSampleRate(frame, _client.cameraCount())));
        listener.playbackAudioFrame(handle, frame);
        break;
    case VideoMedia:
        listener.playbackVideoFrame(handle, flag, speed, frame);
        break;
    case DataMedia:
        listener.playbackData(handle, flag, speed, frame);
        break;
    default:
        break;
    }
}
