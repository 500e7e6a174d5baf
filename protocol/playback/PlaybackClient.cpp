/*
 * Connects the playback state machine to the network requests and to the listener. The machine
 * calls back to send, stop or resume, and received frames pass through it to deliverFrame, which
 * builds a record and picks a queue. Each channel has a video and an audio queue, and one misc
 * queue takes data, text, stop notices and all backup frames; each queue has its own dispatcher.
 * The position, time, channel and media id of the last frame are kept under the machine's mutex,
 * and stop and resume work from them.
 */
#include "protocol/playback/PlaybackClient.h"


#include "basekit/Buffer.h"
#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "codec/MediaFrame.h"
#include "codec/TextInFrame.h"
#include "platform/sys/TickClock.h"
#include "protocol/playback/IPlaybackListener.h"
#include "protocol/playback/PlaybackRequest.h"
#include "protocol/util/BlockingQueue.h"

namespace {
// The Buffer order of every record built here; whatever parses the queued records has to use the
// same one.
constexpr int32_t kMachineOrder = 2;
constexpr uint32_t kRecorderEndOfData = 3;
constexpr uint32_t kEndOfRequest = 10;
const uint8_t kZeros[4] = {0, 0, 0, 0};
} // namespace

PlaybackClient::PlaybackClient() = default;

PlaybackClient::~PlaybackClient() {
    stopMediaDispatchers();
}

void PlaybackClient::start(platform::ui::HWND window, IPlaybackListener* listener) {
    _window = window;
    _listener = listener;
    for (int32_t ch = 0; ch < kChannelCount; ++ch) {
        _videoQueues[ch] = std::make_unique<BlockingQueue>(kQueueCapacity, nullptr, kVideoQueueRecords);
        _videoDispatchers[ch] = std::make_unique<MediaDispatcher>(*this, *_videoQueues[ch], listener);
        _audioQueues[ch] = std::make_unique<BlockingQueue>(kQueueCapacity, nullptr, kAudioQueueRecords);
        _audioDispatchers[ch] = std::make_unique<MediaDispatcher>(*this, *_audioQueues[ch], listener);
    }
    _miscQueue = std::make_unique<BlockingQueue>(kQueueCapacity, nullptr, kMiscQueueRecords);
    _miscDispatcher = std::make_unique<MediaDispatcher>(*this, *_miscQueue, listener);
    // Dispatchers start only once all queues and dispatchers exist, and open comes last, so the
    // queues are in place before the client is opened.
    for (int32_t ch = 0; ch < kChannelCount; ++ch) {
        _videoDispatchers[ch]->startOnDemand();
        _audioDispatchers[ch]->startOnDemand();
    }
    _miscDispatcher->startOnDemand();
    open(kQueueCapacity);
}

// Stops and joins the dispatchers but keeps them and their queues allocated, so code still holding
// a queue pointer stays valid. It can run again from stopMediaDispatchers after halt.
void PlaybackClient::haltMediaDispatchers() {
    std::vector<MediaDispatcher*> dispatchers;
    for (int32_t ch = 0; ch < kChannelCount; ++ch) {
        dispatchers.push_back(_videoDispatchers[ch].get());
        dispatchers.push_back(_audioDispatchers[ch].get());
    }
    dispatchers.push_back(_miscDispatcher.get());
    // The slots are null if start never ran or the dispatchers were already released.
    std::erase(dispatchers, nullptr);
    // All are told to stop before the first join, so they wind down side by side instead of one
    // after another.
    for (MediaDispatcher* dispatcher : dispatchers) {
        dispatcher->stop();
    }
    for (MediaDispatcher* dispatcher : dispatchers) {
        dispatcher->join();
    }
}

void PlaybackClient::stopMediaDispatchers() {
    haltMediaDispatchers();
    // Dispatchers hold references to their queues, so each is destroyed before its queue.
    for (int32_t ch = 0; ch < kChannelCount; ++ch) {
        _videoDispatchers[ch].reset();
        _audioDispatchers[ch].reset();
        _videoQueues[ch].reset();
        _audioQueues[ch].reset();
    }
    _miscDispatcher.reset();
    _miscQueue.reset();
}

void PlaybackClient::halt() {
    close();
    haltMediaDispatchers();
}

void PlaybackClient::setListener(IPlaybackListener* listener) {
    _listener = listener;
    for (int32_t ch = 0; ch < kChannelCount; ++ch) {
        // start creates the video and audio dispatcher of a channel together, so one check covers
        // both.
        if (_videoDispatchers[ch]) {
            _videoDispatchers[ch]->setListener(listener);
            _audioDispatchers[ch]->setListener(listener);
        }
    }
    if (_miscDispatcher) {
        _miscDispatcher->setListener(listener);
    }
    // Setting a listener also ends backup mode, and frames go back to the per-channel queues.
    _backupMode = false;
}

void PlaybackClient::requestPlay(const PlayRequest& request) {
    const uint32_t now = platform::sys::getTickCount();
    {
        MutexLock guard(_requestMutex);
        // Drops a step or jump that repeats the last request's type, direction, argument and
        // streams within kRepeatWindowMs. A play is never dropped. A dropped request leaves the
        // tick alone, so the window runs from the last accepted one.
        if (request.playType != PlayRequest::PLAY && request.playType == _lastRequest.playType &&
            request.direction == _lastRequest.direction && request.argument == _lastRequest.argument &&
            request.streams == _lastRequest.streams &&
            platform::sys::ticksSince(_lastRequestTick, now) < kRepeatWindowMs) {
            return;
        }
        _lastRequestTick = now;
    }
    // Called without _requestMutex, which therefore is not held while the request is sent.
    // _lastRequest is set only afterwards, so a play that throws is not remembered.
    play(PlaybackRequest::ofPlay(request));
    MutexLock guard(_requestMutex);
    _lastRequest = request;
}

int32_t PlaybackClient::requestStorageChange(const char*) {
    storageChanging();
    return 0;
}

void PlaybackClient::forEachQueue(void (*action)(BlockingQueue&)) {
    for (int32_t ch = 0; ch < kChannelCount; ++ch) {
        if (_videoQueues[ch]) {
            action(*_videoQueues[ch]);
        }
        if (_audioQueues[ch]) {
            action(*_audioQueues[ch]);
        }
    }
    if (_miscQueue) {
        action(*_miscQueue);
    }
}

void PlaybackClient::sendRequest(const PlaybackRequest& request) {
    // Records of the previous request are discarded before the new one goes out, so they are not
    // delivered as part of it.
    forEachQueue([](BlockingQueue& queue) { queue.clear(); });
    _stopping = false;
    switch (request.kind) {
    case PlaybackRequest::PLAY:
        sendPlay(request.play);
        break;
    case PlaybackRequest::JUMP_TO_POSITION:
        sendJumpToPosition(request.position, request.mediaId);
        break;
    case PlaybackRequest::JUMP_TO_EVENT:
        sendJumpToEvent(request.position, request.channels);
        break;
    case PlaybackRequest::JUMP_TO_MEDIA_ID:
        sendJumpToMediaId(request.value, request.mediaId, request.channels);
        break;
    case PlaybackRequest::JUMP_TO_NEAR_POSITION:
        sendJumpToNearPosition(request.position, request.time, request.nearValue, request.channels);
        break;
    default:
        debugPrintln("PlaybackClient: request of unknown kind %u not sent", request.kind);
    }
}

void PlaybackClient::sendStop() {
    MutexLock guard(_mutex);
    // Set before the pause is sent, so the flag is already up when the recorder reacts.
    _stopping = true;
    try {
        sendPause(_position);
    } catch (const Exception& exception) {
        debugPrintExceptionln(exception);
    }
}

void PlaybackClient::resume(const BitMask32& channels) {
    // -1 means no frame with a channel has been delivered, so there is no place to resume from.
    if (_channel == -1) {
        return;
    }
    _stopping = false;
    // The stored position belongs to the last frame's channel. If that channel is still wanted,
    // playback resumes exactly there; otherwise the recorder is asked for a place near that
    // position and time on the new channels.
    if (channels.test(_channel) && _position.isKnown()) {
        sendJumpToPosition(_position, 0);
    } else {
        sendJumpToNearPosition(_position, _time, 1, channels);
    }
}

void PlaybackClient::notifyPlayStarted(const PlaybackRequest& request) {
    if (IPlaybackListener* listener = _listener) {
        // Each kind of jump is reported as JUMP (3); only a PLAY request reports its own play
        // type.
        listener->playbackStateChanged(sessionHandle(), request.kind != PlaybackRequest::PLAY
                                                            ? PlayRequest::JUMP
                                                            : request.play.playType);
    }
}

// Fills in the delivery that frameReceived prepared, or a local one completed at once when none is
// pending. The payload is only pointed to, so the delivery must be completed while the frame is
// alive.
void PlaybackClient::deliverFrame(const MediaFrame& frame, bool flag, const MediaPosition& position,
                                  const PlaybackRequest& request) {
    FrameDelivery local;
    FrameDelivery& delivery = _pendingDelivery ? *_pendingDelivery : local;
    delivery.handle = sessionHandle();

    // Only a real play has a speed: argument 4 backwards gives -4, while a step of 4 gives 0.
    int32_t speed = 0;
    if (request.kind == PlaybackRequest::PLAY && request.play.playType == PlayRequest::PLAY) {
        speed = static_cast<int32_t>(request.play.argument);
        if (request.play.direction == PlayRequest::BACKWARD) {
            speed = -speed;
        }
    }
    // Writes handle, record kind, flag, speed and three position words, 28 bytes in all, followed
    // by the frame header.
    Buffer prefix(delivery.prefix, sizeof delivery.prefix, kMachineOrder);
    prefix.putInt32(delivery.handle);
    prefix.putInt32(playbackrecord::MEDIA);
    prefix.putInt32(flag ? 1 : 0);
    prefix.putInt32(speed);
    for (int32_t word = 0; word < 3; ++word) {
        prefix.putInt32(static_cast<int32_t>(position.word(word)));
    }
    frame.serializeHeader(prefix);
    delivery.data = frame.payload();
    delivery.dataLength = frame.dataSize();

    const int32_t ch = frame.channel();
    // Data frames (GPS sentences among them) take the misc queue in every mode.
    if (_backupMode || frame.mediaType() == DataMedia) {
        delivery.queue = _miscQueue.get();
    } else if (ch >= 0 && ch < kChannelCount) {
        if (frame.mediaType() == VideoMedia) {
            delivery.queue = _videoQueues[ch].get();
        } else if (frame.mediaType() == AudioMedia) {
            delivery.queue = _audioQueues[ch].get();
        }
    }
    // Frames with a negative channel leave the stored place and the reported time alone. The
    // fields change even if the record is later dropped for its size.
    if (ch >= 0) {
        _position = position;
        _mediaId = frame.mediaID();
        _channel = ch;
        _time = frame.dateTime();
        delivery.reportTime = true;
        delivery.time = _time;
    }
    if (&delivery == &local) {
        completeDelivery(local);
    }
}

// Runs the machine under its guard but completes the delivery after releasing it, so the queue put
// and the listener call do not happen under the lock taken here. The previous pending pointer is
// restored on both paths, which keeps nested calls correct and leaves no pointer to a dead local.
void PlaybackClient::frameReceived(const MediaFrame& frame, bool flag, const MediaPosition& position) {
    FrameDelivery delivery;
    {
        PlaybackStateMachine::Guard guard(_stateMachine);
        FrameDelivery* outer = _pendingDelivery;
        _pendingDelivery = &delivery;
        try {
            _stateMachine.frameReceived(frame, flag, position);
        } catch (...) {
            _pendingDelivery = outer;
            throw;
        }
        _pendingDelivery = outer;
    }
    completeDelivery(delivery);
}

void PlaybackClient::completeDelivery(const FrameDelivery& delivery) {
    if (delivery.queue) {
        const uint32_t padded = playbackrecord::padded(delivery.dataLength);
        // Added in 64 bits so that the sum of prefix and payload cannot wrap and slip past the
        // capacity check.
        const uint64_t total = static_cast<uint64_t>(playbackrecord::kMediaPrefixSize) + padded;
        if (total > static_cast<uint64_t>(kQueueCapacity - 4)) {
            debugPrintln("PlaybackClient: media record of %llu bytes does not fit a queue, dropped",
                         static_cast<unsigned long long>(total));
        } else {
            // The record goes in as one put of three pieces, without first joining them in a
            // buffer. The padding is read from kZeros, so it may be at most 4 bytes.
            const void* pieces[3] = {delivery.prefix, delivery.data, kZeros};
            const int32_t lengths[3] = {playbackrecord::kMediaPrefixSize,
                                        static_cast<int32_t>(delivery.dataLength),
                                        static_cast<int32_t>(padded - delivery.dataLength)};
            delivery.queue->put(pieces, lengths, 3);
        }
    }
    // The time is reported even when the frame had no queue or was too large for one.
    if (delivery.reportTime) {
        if (IPlaybackListener* listener = _listener) {
            listener->playbackTimeChanged(delivery.handle, delivery.time);
        }
    }
}

// The stop notice goes through the misc queue, so it lines up behind the records already there.
// Reason 3 is passed on as 10, other reasons unchanged.
void PlaybackClient::notifyStopped(uint32_t reason) {
    if (!_miscQueue) {
        return;
    }
    uint8_t record[playbackrecord::kHeadSize + 4];
    Buffer buffer(record, sizeof record, kMachineOrder);
    buffer.putInt32(sessionHandle());
    buffer.putInt32(playbackrecord::STOPPED);
    buffer.putInt32(static_cast<int32_t>(reason == kRecorderEndOfData ? kEndOfRequest : reason));
    _miscQueue->put(record, sizeof record);
}

void PlaybackClient::notifyChannelsChanged(const BitMask32& channels) {
    if (IPlaybackListener* listener = _listener) {
        listener->playbackAudioStopped(sessionHandle(), channels);
    }
}

void PlaybackClient::setCurrentRequest(const PlayRequest& request) {
    _currentRequest = request;
}

// The record is built on the stack at a fixed size and handed to put whole; before start there is
// no queue and the frame is dropped.
void PlaybackClient::queueTextIn(int32_t handle, const TextInFrame& frame) {
    if (!_miscQueue) {
        return;
    }
    uint8_t record[playbackrecord::kHeadSize + TextInFrame::SerializedSize];
    Buffer buffer(record, sizeof record, kMachineOrder);
    buffer.putInt32(handle);
    buffer.putInt32(playbackrecord::TEXT_IN);
    frame.serialize(buffer);
    _miscQueue->put(record, sizeof record);
}

// This getter and the ones below return copies taken under the machine's guard, because
// deliverFrame changes these fields while the machine's mutex is held. Separate calls may
// therefore describe different frames.
MediaPosition PlaybackClient::position() {
    PlaybackStateMachine::Guard guard(_stateMachine);
    return _position;
}

DateTime PlaybackClient::time() {
    PlaybackStateMachine::Guard guard(_stateMachine);
    return _time;
}

int32_t PlaybackClient::channel() {
    PlaybackStateMachine::Guard guard(_stateMachine);
    return _channel;
}

uint64_t PlaybackClient::mediaId() {
    PlaybackStateMachine::Guard guard(_stateMachine);
    return _mediaId;
}

PlayRequest PlaybackClient::currentRequest() {
    PlaybackStateMachine::Guard guard(_stateMachine);
    return _currentRequest;
}
