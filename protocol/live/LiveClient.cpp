/*
 * Links the live sessions to the viewer. Masks and commands go out only for connections that are
 * logged in, received status and events are copied and handed to the host window as messages, and
 * media frames are written to queues from which dispatcher threads serve the listener. A
 * SessionRecord per slot holds the login state that both directions consult. A video frame first
 * passes the key-frame gate; then the site table gives its tile, and the tile its queue. start
 * must run before connections are made, and stop ends the sessions before the media threads.
 */
#include "protocol/live/LiveClient.h"

#include <algorithm>
#include <bit>

#include "basekit/Buffer.h"
#include "basekit/DebugOutput.h"
#include "codec/MediaFrame.h"
#include "platform/ui/Window.h"
#include "protocol/AlarmCommand.h"
#include "protocol/CameraInfo.h"
#include "protocol/EventInfo.h"
#include "protocol/FeatureSwitchOption.h"
#include "protocol/FinOption.h"
#include "protocol/PtzCommand.h"
#include "protocol/RemoteSystemInfo.h"
#include "protocol/VoiceCommand.h"
#include "protocol/live/ILiveListener.h"
#include "protocol/live/ILiveSiteTable.h"
#include "protocol/live/LiveMessages.h"
#include "protocol/util/BlockingQueue.h"

using platform::ui::HWND;
using platform::ui::LPARAM;
using platform::ui::postCell;
using platform::ui::postMessage;
using platform::ui::sendCell;
using platform::ui::WPARAM;

namespace {
constexpr int32_t kMachineOrder = 2;
constexpr int32_t kHandleSize = 4;
constexpr uint32_t kAllCameras = 0xFFFFFFFFu;
// The reason the host receives instead of the session's own when the close was asked for through
// disconnect.
constexpr int32_t kRequestedClose = 301;
// Tested as a bit of the login rights: rights of 3 contain it, rights of 5 do not.
constexpr uint32_t kPtzRight = 2;
// Source of the up to 3 zero bytes that fill a frame's data to a multiple of four.
const uint8_t kPadding[4] = {};

// The copy of a camera record that the host receives.
std::unique_ptr<ICameraInfo> copyCameraInfo(const ICameraInfo& info) {
    // The record type decides the cast, so each case must name the class that reports this type. A
    // type not listed gives null, and cameraInfoReceived then posts nothing.
    switch (info.recordType()) {
    case CAMERA_INFO:
        return std::make_unique<CameraInfo>(static_cast<const CameraInfo&>(info));
    case CAMERA_TITLE_INFO:
        return std::make_unique<CameraTitleInfo>(static_cast<const CameraTitleInfo&>(info));
    case CAMERA_STATUS_INFO:
        return std::make_unique<CameraStatusInfo>(static_cast<const CameraStatusInfo&>(info));
    case CAMERA_COVERT_INFO:
        return std::make_unique<CameraCovertInfo>(static_cast<const CameraCovertInfo&>(info));
    case CAMERA_PTZ_AVAILABLE_INFO: {
        const auto& ptz = static_cast<const CameraPtzAvailableInfo&>(info);
        return std::make_unique<CameraPtzAvailableInfo>(ptz.camera(), ptz.available(), ptz.ptzModel());
    }
    case CAMERA_AUDIO_AVAILABLE_INFO:
        return std::make_unique<CameraAudioAvailableInfo>(static_cast<const CameraAudioAvailableInfo&>(info));
    case CAMERA_COLOR_INFO:
        return std::make_unique<CameraColorInfo>(static_cast<const CameraColorInfo&>(info));
    default:
        return nullptr;
    }
}

// The cast holds only if Event is the class of the record type; the switch in copyEventInfo pairs
// them.
template <typename Event>
std::unique_ptr<INetEventInfo> copyMaskEvent(const INetEventInfo& info, const DateTime& now) {
    auto copy = std::make_unique<Event>(static_cast<const Event&>(info));
    copy->setTime(now);
    return copy;
}

void stampSystem(SystemEventInfo& system, const DateTime& now) {
    system.setTime(now);
    system.setTrailingFlag(false);
}

// The copy of an event that the host receives: the received values and masks, stamped with the local time
// of the copy; a system event without its trailing flag.
std::unique_ptr<INetEventInfo> copyEventInfo(const INetEventInfo& info) {
    // Taken once, so that the four parts of an EVENT_INFO carry the same time.
    const DateTime now = DateTime::now();
    switch (info.recordType()) {
    case EVENT_INFO: {
        auto copy = std::make_unique<EventInfo>(static_cast<const EventInfo&>(info));
        copy->motion().setTime(now);
        copy->sensor().setTime(now);
        copy->textIn().setTime(now);
        stampSystem(copy->system(), now);
        return copy;
    }
    case MOTION_EVENT_INFO:
        return copyMaskEvent<MotionEventInfo>(info, now);
    case SENSOR_EVENT_INFO:
        return copyMaskEvent<SensorEventInfo>(info, now);
    case TEXT_IN_EVENT_INFO:
        return copyMaskEvent<TextInEventInfo>(info, now);
    case MOTION_STAY_EVENT_INFO:
        return copyMaskEvent<MotionStayEventInfo>(info, now);
    case SABOTAGE_EVENT_INFO:
        return copyMaskEvent<SabotageEventInfo>(info, now);
    case SYSTEM_EVENT_INFO: {
        auto copy = std::make_unique<SystemEventInfo>(static_cast<const SystemEventInfo&>(info));
        stampSystem(*copy, now);
        return copy;
    }
    default:
        return nullptr;
    }
}

// Motion, sensor, motion-stay and sabotage events are sent and waited for; the others are posted.
bool isSentEvent(int32_t type) {
    // Just the outer type counts: a combined EVENT_INFO is posted although it has motion and
    // sensor parts.
    return type == MOTION_EVENT_INFO || type == SENSOR_EVENT_INFO || type == MOTION_STAY_EVENT_INFO ||
           type == SABOTAGE_EVENT_INFO;
}

std::unique_ptr<IAlarmCommand> copyAlarm(const IAlarmCommand& alarm) {
    switch (alarm.recordType()) {
    case ALARM_COMMAND:
        return std::make_unique<AlarmCommand>(static_cast<const AlarmCommand&>(alarm));
    case ALARM_LIST_COMMAND:
        return std::make_unique<AlarmListCommand>(static_cast<const AlarmListCommand&>(alarm));
    default:
        return nullptr;
    }
}

int32_t roundUp4(uint32_t size) {
    // Adds 3 and clears the two low bits: 5 becomes 8, while 8 and 0 stay as they are.
    return static_cast<int32_t>((size + 3u) & ~3u);
}
} // namespace

LiveClient::LiveClient(Dispatcher& liveDispatcher) : LiveClientFacade(kSlotCount, liveDispatcher) {
    _syncOptions.push(&_productInfo);
}

LiveClient::~LiveClient() {
    // Done here, while the records and callbacks of this class still exist for the sessions that
    // end.
    stop();
}

void LiveClient::start(HWND window, BlockingQueue* const* videoQueues, int32_t videoRecordSize,
                       BlockingQueue* audioQueue, int32_t audioRecordSize, BlockingQueue* dataQueue,
                       int32_t dataRecordSize, ILiveSiteTable* siteTable, ILiveListener* listener) {
    _window = window;
    _audioQueue = audioQueue;
    _dataQueue = dataQueue;
    _siteTable = siteTable;
    _listener = listener;
    for (int32_t i = 0; i < kVideoQueueCount; ++i) {
        // The array may be null, and so may its entries. A missing queue gets no dispatcher, and
        // queueFor sends its frames to the data queue instead.
        _videoQueues[static_cast<size_t>(i)] = videoQueues ? videoQueues[i] : nullptr;
        if (BlockingQueue* queue = _videoQueues[static_cast<size_t>(i)]) {
            _videoDispatchers[static_cast<size_t>(i)] =
                std::make_unique<MediaDispatcher>(VideoMedia, *queue, videoRecordSize, listener);
        }
    }
    if (audioQueue) {
        _audioDispatcher =
            std::make_unique<MediaDispatcher>(AudioMedia, *audioQueue, audioRecordSize, listener);
    }
    if (dataQueue) {
        _dataDispatcher = std::make_unique<MediaDispatcher>(DataMedia, *dataQueue, dataRecordSize, listener);
    }
    for (MediaDispatcher* dispatcher : mediaDispatchers()) {
        dispatcher->startOnDemand();
    }
    // Comes last: once the sessions can run, the callbacks read the window, queues, site table and
    // listener set above.
    open();
}

// The sessions end first, because closed may still pause the media dispatchers and clear the
// queues. Each thread is then joined before its object is destroyed. After one stop no dispatcher
// is left, so the destructor's call finds no media thread to end.
void LiveClient::stop() {
    close();
    for (MediaDispatcher* dispatcher : mediaDispatchers()) {
        dispatcher->stop();
        dispatcher->join();
    }
    for (auto& dispatcher : _videoDispatchers) {
        dispatcher.reset();
    }
    _audioDispatcher.reset();
    _dataDispatcher.reset();
}

// Lists the dispatchers that exist, so that callers need no null test. The pointers are borrowed
// and end when stop resets the members.
std::vector<LiveClient::MediaDispatcher*> LiveClient::mediaDispatchers() {
    std::vector<MediaDispatcher*> dispatchers;
    for (auto& dispatcher : _videoDispatchers) {
        if (dispatcher) {
            dispatchers.push_back(dispatcher.get());
        }
    }
    for (MediaDispatcher* dispatcher : {_audioDispatcher.get(), _dataDispatcher.get()}) {
        if (dispatcher) {
            dispatchers.push_back(dispatcher);
        }
    }
    return dispatchers;
}

// The index matters for video only. An unknown kind, an index out of range or a queue that was not
// given reads as Idle.
int32_t LiveClient::mediaDispatcherState(int32_t kind, int32_t index) {
    MediaDispatcher* dispatcher = nullptr;
    if (kind == VideoMedia && index >= 0 && index < kVideoQueueCount) {
        dispatcher = _videoDispatchers[static_cast<size_t>(index)].get();
    } else if (kind == AudioMedia) {
        dispatcher = _audioDispatcher.get();
    } else if (kind == DataMedia) {
        dispatcher = _dataDispatcher.get();
    }
    return dispatcher ? dispatcher->getState() : LoopingThread::Idle;
}

SessionRecord* LiveClient::recordOf(int32_t handle) {
    // -1 is caught first, because indexOfHandle would match it to a free slot and yield a record
    // that belongs to no connection.
    const int32_t slot = handle == -1 ? -1 : indexOfHandle(handle);
    return slot == -1 ? nullptr : &_records[static_cast<size_t>(slot)];
}

// Makes the slot's record the session's client data. For -1 there is neither record nor session,
// so the handle just passes through and a caller can wrap it around connect.
int32_t LiveClient::attachSession(int32_t handle) {
    setSessionData(handle, recordOf(handle));
    return handle;
}

void LiveClient::sendVideoChannelMask(int32_t handle, const BitMask32& mask) {
    SessionRecord* record = recordOf(handle);
    // A mask equal to the last one is not sent again. After a reset the stored mask is 0, so a
    // first mask of 0 is not sent either.
    if (record && record->isReady() && record->videoMask != mask.getFlags()) {
        record->videoMask = mask.getFlags();
        try {
            LiveClientFacade::sendVideoChannelMask(handle, mask);
        } catch (...) {
        }
    }
}

void LiveClient::sendAudioChannelMask(int32_t handle, const BitMask32& mask) {
    SessionRecord* record = recordOf(handle);
    if (record && record->isReady() && record->audioMask != mask.getFlags()) {
        record->audioMask = mask.getFlags();
        try {
            LiveClientFacade::sendAudioChannelMask(handle, mask);
        } catch (...) {
        }
    }
    // Runs on the thread that asked for the mask, even if the connection is not ready or the send
    // threw.
    if (_listener) {
        _listener->liveAudioStopped(handle, mask);
    }
}

// An answer of 1 means that the send did not throw, not that the camera has moved. The PTZ right
// is not looked at here; isAbleToPtzControl answers that.
int32_t LiveClient::sendPtzCommand(int32_t handle, const ICameraPtzCommand& command) {
    if (!isReady(handle)) {
        return 0;
    }
    try {
        LiveClientFacade::sendPtzCommand(handle, command);
        return 1;
    } catch (...) {
        return 0;
    }
}

void LiveClient::sendAlarmCommand(int32_t handle, const IAlarmCommand& command) {
    if (isReady(handle)) {
        // The connection can end between the ready test and the send, which then throws for the
        // unknown handle; the command is dropped in that case.
        try {
            LiveClientFacade::sendAlarmCommand(handle, command);
        } catch (...) {
        }
    }
}

void LiveClient::sendVoiceCommand(int32_t handle, const IVoiceCommand& command) {
    if (isReady(handle)) {
        try {
            LiveClientFacade::sendVoiceCommand(handle, command);
        } catch (...) {
        }
    }
}

void LiveClient::disconnect(int32_t handle) {
    if (handle == -1) {
        return;
    }
    // The flag is set before the close is asked for, so that closed already finds it on the worker
    // thread and reports 301.
    if (SessionRecord* record = recordOf(handle)) {
        record->closeRequested = true;
    }
    CommonFacade::disconnect(handle);
}

void LiveClient::disconnectAll() {
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        // Read once into a local, since the worker may free the slot meanwhile; disconnect ignores
        // a handle that is gone.
        const int32_t handle = handleOfSlot(slot);
        if (handle != -1) {
            disconnect(handle);
        }
    }
}

bool LiveClient::isReady(int32_t handle) {
    const SessionRecord* record = recordOf(handle);
    return record && record->isReady();
}

bool LiveClient::isAbleToPtzControl(int32_t handle) {
    const SessionRecord* record = recordOf(handle);
    return record && record->loginCode == LoginResult::SUCCESS && (record->rights & kPtzRight) != 0;
}

// True from the connection on, even before the login, whereas isReady needs both.
bool LiveClient::isConnected(int32_t handle) {
    const SessionRecord* record = recordOf(handle);
    return record && (record->connected || record->loginCode == LoginResult::SUCCESS);
}

bool LiveClient::anyConnected() {
    return std::any_of(_records.begin(), _records.end(), [](const SessionRecord& record) {
        return record.connected || record.loginCode == LoginResult::SUCCESS;
    });
}

// A handle is bound as soon as connect takes a slot, so this also counts connections still being
// set up, which anyConnected does not.
bool LiveClient::anySession() {
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        if (handleOfSlot(slot) != -1) {
            return true;
        }
    }
    return false;
}

void LiveClient::connected(int32_t handle, void*) {
    {
        MutexLock guard(_mutex);
        // Sets the bit of every camera, so that each one's video starts with a key frame.
        _keyFrameMasks[handle] = kAllCameras;
    }
    if (SessionRecord* record = recordOf(handle)) {
        record->connected = true;
    }
    // Ends the pause that closed makes when no connection is left.
    resumeMedia();
}

void LiveClient::loggedIn(int32_t handle, const LoginResult& result) {
    if (SessionRecord* record = recordOf(handle)) {
        // Stored before the message is posted, so that the host finds the login result when it
        // handles the message.
        record->storeLogin(result);
    }
    postMessage(_window, WM_LIVE_LOGGED_IN, static_cast<WPARAM>(handle), 0);
}

// Posts no message; the stored code can be read until closed resets the record.
void LiveClient::loginRejected(int32_t handle, const LoginResult& result) {
    if (SessionRecord* record = recordOf(handle)) {
        record->storeLogin(result);
    }
}

void LiveClient::closed(int32_t handle, int32_t reason, void*) {
    {
        MutexLock guard(_mutex);
        // The record is still found, because sessionClosed frees the slot only after this callback
        // returns. closeRequested must be read before reset clears it.
        if (SessionRecord* record = recordOf(handle)) {
            if (record->closeRequested) {
                reason = kRequestedClose;
            }
            record->reset();
        }
        _keyFrameMasks.erase(handle);
    }
    // Asked after the reset, or the ending connection would count itself and the media would not
    // pause.
    if (!anyConnected()) {
        pauseMedia();
    }
    postMessage(_window, WM_LIVE_CLOSED, static_cast<WPARAM>(handle), static_cast<LPARAM>(reason));
}

void LiveClient::pauseMedia() {
    // Pausing comes before clearing. The queue is emptied so that frames of ended connections do
    // not appear when the next connection resumes the threads.
    auto pauseAndClear = [](MediaDispatcher* dispatcher, BlockingQueue* queue) {
        if (dispatcher) {
            dispatcher->pause();
        }
        if (queue) {
            queue->clear();
        }
    };
    for (int32_t i = 0; i < kVideoQueueCount; ++i) {
        pauseAndClear(_videoDispatchers[static_cast<size_t>(i)].get(), _videoQueues[static_cast<size_t>(i)]);
    }
    pauseAndClear(_audioDispatcher.get(), _audioQueue);
    pauseAndClear(_dataDispatcher.get(), _dataQueue);
}

void LiveClient::resumeMedia() {
    for (MediaDispatcher* dispatcher : mediaDispatchers()) {
        dispatcher->resume();
    }
}

void LiveClient::finReceived(int32_t handle, const FinOption& option) {
    // The message gets its own copy, so the option need not outlive this call.
    postCell(_window, WM_LIVE_FIN, static_cast<WPARAM>(handle), std::make_unique<FinOption>(option));
}

void LiveClient::syncOptionsReceived(int32_t handle, SyncOptionList& options) {
    uint32_t features = 0;
    for (int32_t code : {SYNC_OPTION_GPS_DATA, SYNC_OPTION_MOTION_STAY_EVENT, SYNC_OPTION_SABOTAGE_EVENT}) {
        if (options.contains(code)) {
            // The option code is used as the bit number, so a code added to this list must be
            // below 32. With none present the host still gets a message, with mask 0.
            features |= 1u << code;
        }
    }
    postCell(_window, WM_LIVE_FEATURES, static_cast<WPARAM>(handle), std::make_unique<BitMask32>(features));
}

void LiveClient::remoteSystemInfoReceived(int32_t handle, const RemoteSystemInfo& info) {
    postCell(_window, WM_LIVE_SYSTEM_INFO, static_cast<WPARAM>(handle),
             std::make_unique<RemoteSystemInfo>(info));
}

// Holds back a camera's pictures until a key frame comes, since the others build on earlier ones.
// A set bit means waiting: with mask 8, a frame of channel 3 is refused unless it is a key frame,
// which clears the bit to leave 0, and the frames after it pass.
bool LiveClient::passesKeyFrameGate(int32_t handle, const MediaFrame& frame) {
    MutexLock guard(_mutex);
    const auto found = _keyFrameMasks.find(handle);
    // There is no entry before connected or after closed; the gate then holds nothing back.
    if (found == _keyFrameMasks.end()) {
        return true;
    }
    const uint32_t bit = 1u << frame.channel();
    if ((found->second & bit) == 0) {
        return true;
    }
    if (!frame.isKeyFrame()) {
        return false;
    }
    found->second &= ~bit;
    return true;
}

// Video is spread by tile, so a camera's frames share one queue, in order, while its lowest tile
// stays the same. Other media types, and frames whose own queue is missing, go to the data queue;
// if that is missing too, the answer is null and the caller drops the frame.
BlockingQueue* LiveClient::queueFor(const MediaFrame& frame, int32_t tile) {
    BlockingQueue* queue = nullptr;
    if (frame.mediaType() == AudioMedia) {
        queue = _audioQueue;
    } else if (frame.mediaType() == VideoMedia) {
        queue = _videoQueues[static_cast<size_t>(tile % kVideoQueueCount)];
    }
    return queue ? queue : _dataQueue;
}

void LiveClient::mediaFrameReceived(int32_t handle, const MediaFrame& frame) {
    const int32_t camera = frame.channel();
    // The camera is tested before the gate, which shifts by the channel number and so cannot take
    // a negative one.
    if (camera < 0 || (frame.mediaType() == VideoMedia && !passesKeyFrameGate(handle, frame))) {
        return;
    }
    const uint64_t tiles = _siteTable ? _siteTable->slotsOfCamera(handle, camera) : 0;
    // A camera that no tile shows is not queued, and its audio and data are dropped as well.
    if (tiles == 0) {
        return;
    }
    // The lowest tile picks the queue: tiles 20 (bits 2 and 4) give 2. The frame is queued once,
    // however many tiles show the camera. Zero is ruled out above, as it would count as tile 64.
    if (BlockingQueue* queue = queueFor(frame, std::countr_zero(tiles))) {
        queueFrame(handle, frame, *queue);
    }
}

// Writes one record: the handle, the serialized header, the data and the padding. With 10 data
// bytes the padded size is 12, so 2 zero bytes follow the data.
void LiveClient::queueFrame(int32_t handle, const MediaFrame& frame, BlockingQueue& queue) {
    uint8_t header[MediaFrame::HeaderSize];
    Buffer headerBuffer(header, sizeof header, kMachineOrder);
    frame.serializeHeader(headerBuffer);
    const int32_t dataSize = static_cast<int32_t>(frame.dataSize());
    const int32_t padded = roundUp4(frame.dataSize());
    // Added up in 64 bits, so that handle and header cannot overflow the sum for a large frame.
    const int64_t total = static_cast<int64_t>(kHandleSize) + MediaFrame::HeaderSize + padded;
    if (total > queue.largestRecord()) {
        // Such a record would wait for room that never comes, holding up every connection.
        debugPrint("handle[%d] media frame of %d bytes dropped: larger than its queue\n", handle, dataSize);
        return;
    }
    const void* pieces[] = {&handle, header, frame.payload(), kPadding};
    const int32_t lengths[] = {kHandleSize, MediaFrame::HeaderSize, dataSize, padded - dataSize};
    // Audio and data frames use the put without a wait limit and may wait for room; dropping on a
    // full queue is for video alone.
    if (frame.mediaType() != VideoMedia) {
        queue.put(pieces, lengths, 4);
        return;
    }
    // One slow tile must not hold up the dispatcher's worker and with it every session: a picture that
    // finds its queue full is dropped, and its camera waits for the next key frame.
    if (!queue.put(pieces, lengths, 4, 0) && !queue.isClosed()) {
        MutexLock guard(_mutex);
        // Uses find, not the index operator, so that a connection closed in the meantime does not
        // get a new entry that closed would no longer erase.
        const auto found = _keyFrameMasks.find(handle);
        if (found != _keyFrameMasks.end()) {
            found->second |= 1u << frame.channel();
        }
    }
}

void LiveClient::cameraInfoReceived(int32_t handle, const ICameraInfo& info) {
    // The copy is null for record types that copyCameraInfo does not list.
    if (auto copy = copyCameraInfo(info)) {
        postCell(_window, WM_LIVE_CAMERA_INFO, static_cast<WPARAM>(handle), std::move(copy));
    }
}

void LiveClient::eventInfoReceived(int32_t handle, const INetEventInfo& info) {
    auto copy = copyEventInfo(info);
    if (!copy) {
        return;
    }
    if (!isSentEvent(info.recordType())) {
        postCell(_window, WM_LIVE_EVENT_INFO, static_cast<WPARAM>(handle), std::move(copy));
        return;
    }
    // Holds the calling worker until the window has handled the event, so the host's handler must
    // not wait for that worker in turn.
    sendCell(_window, WM_LIVE_EVENT_INFO, static_cast<WPARAM>(handle), std::move(copy));
}

void LiveClient::ptzPresetListReceived(int32_t handle, const CameraPtzPresetListCommand& list) {
    postCell(_window, WM_LIVE_PTZ_PRESET_LIST, static_cast<WPARAM>(handle),
             std::make_unique<CameraPtzPresetListCommand>(list));
}

void LiveClient::alarmReceived(int32_t handle, const IAlarmCommand& alarm) {
    // An alarm type that copyAlarm does not list gives null and is not passed on.
    if (auto copy = copyAlarm(alarm)) {
        postCell(_window, WM_LIVE_ALARM, static_cast<WPARAM>(handle), std::move(copy));
    }
}

void LiveClient::voiceReady(int32_t handle, const VoiceReadyCommand& ready) {
    // Posted like the stop below, so the worker goes on without waiting for the window.
    postCell(_window, WM_LIVE_VOICE_READY, static_cast<WPARAM>(handle),
             std::make_unique<VoiceReadyCommand>(ready));
}

void LiveClient::voiceStopped(int32_t handle, const VoiceStoppedCommand& stopped) {
    postCell(_window, WM_LIVE_VOICE_STOPPED, static_cast<WPARAM>(handle),
             std::make_unique<VoiceStoppedCommand>(stopped));
}
