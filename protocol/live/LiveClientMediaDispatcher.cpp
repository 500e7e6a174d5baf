/*
 * Takes queued media records on the dispatcher's own thread and calls the live listener method
 * that fits the frame's media type. A record is a 4-byte session handle, the serialized frame
 * header and then the frame data, all read in place from one reused buffer. A frame therefore
 * points into memory that the next take overwrites, and the listener must finish with the data
 * before it returns.
 */
#include <algorithm>
#include <cstring>

#include "basekit/Buffer.h"
#include "basekit/DebugOutput.h"
#include "codec/MediaFrame.h"
#include "protocol/live/ILiveListener.h"
#include "protocol/live/LiveClient.h"
#include "protocol/util/BlockingQueue.h"

namespace {
constexpr int32_t kMachineOrder = 2;
constexpr int32_t kHandleSize = 4;
constexpr int32_t kRecordHead = kHandleSize + MediaFrame::HeaderSize;
} // namespace

LiveClient::MediaDispatcher::MediaDispatcher(int32_t kind, BlockingQueue& queue, int32_t recordSize,
                                             ILiveListener* listener)
    : LoopingThread("LiveClient::MediaDispatcher", 1, 2), _kind(kind), _queue(queue),
      _record(new uint8_t[static_cast<size_t>(std::max(recordSize, queue.largestRecord()))]), _listener(listener) {
    _queue.setFirstRecordHook([this] { wake(); });
}

LiveClient::MediaDispatcher::~MediaDispatcher() {
    _queue.setFirstRecordHook(nullptr);
}

void LiveClient::MediaDispatcher::stop() {
    // The hook captures this, so it goes first and a late record cannot wake a dispatcher that is
    // stopping. The queue is closed last, when the stop has already been requested.
    _queue.setFirstRecordHook(nullptr);
    LoopingThread::stop();
    _queue.close();
}

void LiveClient::MediaDispatcher::runOnce() {
    const int32_t length = _queue.take(_record.get());
    if (length > 0) {
        dispatch(_record.get(), length);
    }
    Thread::yield();
}

void LiveClient::MediaDispatcher::dispatch(const uint8_t* record, int32_t length) {
    if (length < kRecordHead) {
        return;
    }
    int32_t handle = 0;
    std::memcpy(&handle, record, kHandleSize);
    MediaFrame frame;
    Buffer header(const_cast<uint8_t*>(record + kHandleSize), MediaFrame::HeaderSize, kMachineOrder);
    frame.deserialize(header);
    // The subtraction cannot go negative, since shorter records returned above. With 100 bytes
    // after the head, a frame that claims 120 is dropped before its data pointer is set.
    if (frame.dataSize() > static_cast<uint32_t>(length - kRecordHead)) {
        debugPrint("LiveClient::MediaDispatcher: record of %d bytes shorter than its frame\n", length);
        return;
    }
    frame.setData(record + kRecordHead);
    if (!_listener) {
        return;
    }
    switch (frame.mediaType()) {
    case AudioMedia:
        _listener->liveAudioFrame(handle, frame);
        break;
    case VideoMedia:
        _listener->liveVideoFrame(handle, frame, false);
        break;
    case TextInMedia:
        _listener->liveTextIn(handle, frame);
        break;
    case DataMedia:
        _listener->liveData(handle, frame);
        break;
    default:
        break;
    }
}
