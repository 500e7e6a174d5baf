/*
 * Opens a recording source, lets the player read it and turns the player's batches into frames for
 * the base class. connect closes the previous source, wraps the new one in a StorageGroup, asks
 * the window about a stored password and only then hands the group to the player. The send methods
 * clear the pause flag and pass a request on; the player answers on its own thread through
 * onRequest, onElements and onPaused. Both sides share the atomic pause flag and the interval
 * behind _intervalMutex. open sizes the join buffer and starts the player thread, so it belongs
 * before the first request.
 */
#include "vazava/playback/LocalPlaybackClient.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sys/stat.h>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/File.h"
#include "codec/MediaFrame.h"
#include "codec/TextInFrame.h"
#include "platform/ui/Window.h"
#include "protocol/RemoteSystemInfo.h"
#include "protocol/playback/PlaybackMessages.h"
#include "vazava/DataElement.h"
#include "vazava/MediaElement.h"
#include "vazava/StorageGroup.h"
#include "vazava/storage/DiskDevice.h"
#include "vazava/storage/DiskStorage.h"
#include "vazava/storage/FileStorage.h"

namespace {

constexpr int32_t kLittleEndian = 2;
constexpr uint32_t kMediaVideo = 0;
constexpr uint32_t kMediaAudio = 1;
constexpr uint32_t kMediaTextIn = 3;
constexpr uint32_t kMediaData = 4;

// Resolves links and dots so that two spellings of one path compare equal. weakly_canonical
// accepts a path whose tail does not exist; on an error the path comes back as given.
std::string canonical(const std::string& path) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

// Whether the path names a whole drive of the machine (not a partition, not a file).
bool namesDrive(const std::string& path) {
    struct stat attributes {};
    // stat follows links, so a link to a block device passes. A partition is a block device as
    // well and is only turned away by the comparison with the drive list below.
    if (::stat(path.c_str(), &attributes) != 0 || !S_ISBLK(attributes.st_mode)) {
        return false;
    }
    const std::string wanted = canonical(path);
    for (const std::string& drive : DiskDevice::drives()) {
        // Both sides are resolved, since either may be a link to the same device node.
        if (canonical(drive) == wanted) {
            return true;
        }
    }
    return false;
}

// A default DateTime and the invalid one both mean that no bound was given.
bool isOpenEnd(const DateTime& time) {
    return time == DateTime() || time == DateTime::invalid();
}

// Null ends leave the interval open on their side; both bounds belong to it.
bool lies(const Interval& interval, const DateTime& time) {
    return (isOpenEnd(interval.getBegin()) || !(time < interval.getBegin())) &&
           (isOpenEnd(interval.getEnd()) || !(interval.getEnd() < time));
}

// The frame read back from the element's record as the storage writes it, little-endian.
template <typename Frame, typename Element> Frame reframed(const Element& element) {
    // The record's bytes serve as the common form of the two types: the element writes them, the
    // frame parses them. This works only while both agree on layout and byte order.
    uint8_t bytes[Element::RecordSize];
    Buffer buffer(bytes, sizeof bytes, kLittleEndian);
    element.writeRecord(buffer);
    // Writing moved the position to the end of the record; reading has to start at its first byte.
    buffer.setPosition(0);
    Frame frame;
    frame.deserialize(buffer);
    // The storage packs its date and time as words, the frame reads them field by field.
    frame.setDateTime(element.dateTime());
    return frame;
}

// A missing key gives the fallback, but a value without leading digits gives 0, not the fallback.
// The cast keeps the low eight bits.
uint8_t countOf(const std::map<std::string, std::string>& values, const char* key, uint8_t fallback) {
    const auto found = values.find(key);
    return found == values.end() ? fallback
                                 : static_cast<uint8_t>(std::strtoul(found->second.c_str(), nullptr, 10));
}

} // namespace

LocalPlaybackClient::LocalPlaybackClient() = default;

LocalPlaybackClient::~LocalPlaybackClient() {
    // A frame waiting for room in a queue returns once the queues are closed.
    _pauseRequested = true;
    // The dispatchers stop before the player: the player thread may be blocked in a full queue,
    // and stopping the player first would wait for it. The source closes last, when nothing reads
    // it any more.
    stopMediaDispatchers();
    _player.stop();
    closeSource();
}

void LocalPlaybackClient::open(int32_t bufferSize) {
    _joinBuffer.assign(static_cast<size_t>(bufferSize > 0 ? bufferSize : 0), 0);
    _player.start(this, false, false);
}

void LocalPlaybackClient::close() {
    _player.stop();
}

// Example: Finished gives StopJumpFinished (4) for a JumpToTime request and StopFinished (10) for
// other kinds. StorageError, ReadError and unknown reasons end up as StopError.
uint32_t LocalPlaybackClient::stopCodeOf(uint32_t kind, int32_t reason) {
    switch (reason) {
    case IPlayerListener::Stopped:
        return StopPaused;
    case IPlayerListener::Finished:
    case IPlayerListener::StoppedByPlayer:
        return kind == PlaybackMessage::JumpToTime ? StopJumpFinished : StopFinished;
    case IPlayerListener::NothingToDo:
        return StopNothingFound;
    case IPlayerListener::Overwritten:
        return StopUnreadable;
    default:
        return StopError;
    }
}

// ---- Opening and closing the source

int32_t LocalPlaybackClient::connect(const char* path, uint16_t port, const char* user, const void* password,
                                     int32_t passwordLength, int32_t passwordForm) {
    return connect(path, port, user, password, passwordLength, passwordForm, 0);
}

int32_t LocalPlaybackClient::connect(const char* path, uint16_t, const char*, const void*, int32_t, int32_t,
                                     uint64_t offset) {
    // The old source goes first, even when the path turns out to be null or cannot be opened;
    // after a failed connect the client is therefore not connected.
    leaveSource();
    _passwordRefused = false;
    if (path == nullptr || !openSource(path, offset)) {
        return -1;
    }
    if (!passwordAccepted()) {
        // A refused storage is neither played nor searched.
        _passwordRefused = true;
        // closeSource is enough here, because the player has not been given this storage yet.
        closeSource();
        return -1;
    }
    // The player gets the group before the session is announced, so a listener that reacts to
    // sessionOpened with a request finds the player ready.
    _player.enterPlayback(_storage);
    sessionOpened(sessionHandle());
    reportSystemInfo();
    return 0;
}

// Tries the drive first, then the descriptor, then a plain storage file; only the plain file uses
// the offset. True means _storage is set, false means that nothing stays open.
bool LocalPlaybackClient::openSource(const std::string& path, uint64_t offset) {
    try {
        if (namesDrive(path)) {
            if (!DiskStorage::isVazavaDisk(path)) {
                return false;
            }
            // The member owns the storage before open is called, so closeSource can still release
            // it when open throws.
            _diskStorage = std::make_unique<DiskStorage>(path.c_str());
            return openSingle(*_diskStorage, _diskStorage->open(path.c_str()));
        }
        if (path.find(".strgx") != std::string::npos) {
            return openDescriptor(path);
        }
        _fileStorage = std::make_unique<FileStorage>();
        _fileStorage->setFileBaseOffset(offset);
        return openSingle(*_fileStorage, _fileStorage->open(path.c_str()));
    } catch (const Exception& e) {
        // A system error while opening included.
        debugPrintExceptionln(e);
    }
    closeSource();
    return false;
}

bool LocalPlaybackClient::openDescriptor(const std::string& path) {
    // The checks run in this order and stop at the first failure. A descriptor that opens but has
    // a total size of 0 or a spare storage count of 0 is refused too.
    if (_storageGroupFile.open(path) && _storageGroupFile.openAll() && _storageGroupFile.totalSize() != 0 &&
        _storageGroupFile.group().spareStorageCount() != 0) {
        // Points into the _storageGroupFile member, so no ownership moves and the pointer must be
        // cleared before that group closes.
        _storage = &_storageGroupFile.group();
        return true;
    }
    closeSource();
    return false;
}

bool LocalPlaybackClient::openSingle(Storage& storage, bool opened) {
    if (!opened) {
        closeSource();
        return false;
    }
    _singleGroup = std::make_unique<StorageGroup>(storage.recorderType());
    // The group gets a plain pointer; _fileStorage or _diskStorage keeps the ownership. That is
    // why closeSource takes the storage out of the group before destroying it.
    _singleGroup->addStorage(&storage, false);
    _singleGroup->activate(storage.storageID(), storage.lastSectionID());
    // Set last, once the group is filled and activated, because the other methods treat a non-null
    // _storage as an open source.
    _storage = _singleGroup.get();
    return true;
}

// Works from any half-open state, as the failure paths of opening call it too. The player must
// have let go of the group before, which leaveSource and the destructor see to.
void LocalPlaybackClient::closeSource() {
    _storage = nullptr;
    // Also after a descriptor whose open was cut short by an exception.
    _storageGroupFile.closeAll();
    _storageGroupFile.descriptor().close();
    if (_singleGroup) {
        _singleGroup->close(false);
    }
    for (Storage* single :
         {static_cast<Storage*>(_fileStorage.get()), static_cast<Storage*>(_diskStorage.get())}) {
        if (single != nullptr) {
            if (_singleGroup) {
                // Erased before it is closed and destroyed, so the group never holds a pointer to
                // a dead storage.
                _singleGroup->eraseStorage(single);
            }
            single->close(false);
        }
    }
    _fileStorage.reset();
    _diskStorage.reset();
    _singleGroup.reset();
}

// Needs an open _storage. A storage without a "Password" entry opens without a question.
bool LocalPlaybackClient::passwordAccepted() {
    std::string stored;
    if (!_storage.load()->infoValue("Password", stored)) {
        return true;
    }
    // The answer is the call's return value, so this waits for the window. The pointer refers to a
    // local string and must not be kept by the receiver.
    const platform::ui::LRESULT answer = platform::ui::sendMessage(
        window(), WM_BACKUP_PASSWORD, reinterpret_cast<platform::ui::WPARAM>(stored.c_str()),
        static_cast<platform::ui::LPARAM>(stored.size()));
    return answer == kPasswordAccepted;
}

void LocalPlaybackClient::reportSystemInfo() {
    std::map<std::string, std::string> values;
    _storage.load()->infoValues(values);
    RemoteSystemInfo info;
    // The fallbacks stand in for entries that the storage lacks: 16 for each input count, 1 for
    // the audio outputs.
    info.setCounts(countOf(values, "VideoInNum", 16), countOf(values, "AudioInNum", 16),
                   countOf(values, "AudioOutNum", 1), countOf(values, "SensorNum", 16),
                   countOf(values, "AlarmNum", 16));
    systemInfoReceived(sessionHandle(), info);
}

void LocalPlaybackClient::leaveSource() {
    if (_storage.load() == nullptr) {
        return;
    }
    // The player lets go of the source before it closes.
    _pauseRequested = true;
    _player.leavePlayback();
    closeSource();
}

void LocalPlaybackClient::disconnect() {
    // Checked here as well as in leaveSource, so that sessionClosed is reported only when a source
    // was really open.
    if (_storage.load() == nullptr) {
        return;
    }
    leaveSource();
    sessionClosed(sessionHandle(), kRequestedCloseReason);
}

bool LocalPlaybackClient::isConnected() {
    return _storage.load() != nullptr;
}

uint32_t LocalPlaybackClient::maxMediaSize() {
    // Loaded once, so the test and the use concern the same pointer. A page of 65536 bytes leaves
    // 65344; pages of 192 bytes or less give 0 instead of wrapping around.
    StorageGroup* storage = _storage;
    const uint32_t pageSize = storage ? storage->pageSize() : 0;
    return pageSize > kPageOverhead ? pageSize - kPageOverhead : 0;
}

// ---- Requests to the player

Interval LocalPlaybackClient::playbackInterval() {
    // Returns a copy made under the lock, because requests set the interval while the player
    // thread reads it in onElements.
    std::lock_guard<std::mutex> lock(_intervalMutex);
    return _playbackInterval;
}

void LocalPlaybackClient::setPlaybackInterval(const Interval& interval) {
    std::lock_guard<std::mutex> lock(_intervalMutex);
    _playbackInterval = interval;
}

void LocalPlaybackClient::requestPlaybackInterval(const Interval& interval) {
    setPlaybackInterval(interval);
}

void LocalPlaybackClient::sendPause(const MediaPosition&) {
    // The position is not used. onElements looks at the flag after its last element, so a batch in
    // progress is still delivered unless something else ends it.
    _pauseRequested = true;
}

void LocalPlaybackClient::sendPlay(const PlayRequest& request) {
    if (_storage.load() == nullptr) {
        // The state machine still gets an end for its request, although the player is not
        // involved.
        stopped(StopNothingFound);
        return;
    }
    // Kept for the delivery methods, which end playback at its bounds. Only a JUMP also carries
    // the interval in the message.
    setPlaybackInterval(request.interval);
    PlaybackMessage message;
    message.direction =
        request.direction == PlayRequest::FORWARD ? PlaybackMessage::Forward : PlaybackMessage::Backward;
    message.mask = request.channels;
    switch (request.playType) {
    case PlayRequest::PLAY:
        message.kind = PlaybackMessage::Play;
        message.speed = static_cast<int32_t>(request.argument);
        break;
    case PlayRequest::STEP:
        message.kind = PlaybackMessage::Step;
        break;
    case PlayRequest::JUMP:
        message.kind = PlaybackMessage::JumpToTime;
        // For a jump the argument is the section to search in, while for PLAY the same field is
        // the speed.
        message.sectionID = request.argument;
        message.interval = request.interval;
        break;
    default:
        // A pause stops the running request at its next batch without waiting for it.
        _pauseRequested = true;
        return;
    }
    // Cleared before the request goes out; otherwise its first batch could still see an earlier
    // pause and stop at once.
    beginRequest();
    _player.request(message);
}

void LocalPlaybackClient::sendJumpToPosition(const MediaPosition& position, uint64_t) {
    beginRequest();
    // Words 1 and 2 of a MediaPosition are page number and offset, word 0 is the section, as
    // onElements builds it. The jump methods leave the playback interval as the last call set it.
    _player.jumpToPosition(PagePosition(position.word(1), position.word(2)), 0);
}

void LocalPlaybackClient::sendJumpToEvent(const MediaPosition& position, const BitMask32& channels) {
    beginRequest();
    _player.jumpToEventWithTime(PagePosition(position.word(1), position.word(2)), position.word(0), channels);
}

void LocalPlaybackClient::sendJumpToMediaId(uint32_t sectionId, uint64_t mediaId, const BitMask32& channels) {
    beginRequest();
    _player.jumpToMediaID(sectionId, channels, mediaId);
}

void LocalPlaybackClient::sendJumpToNearPosition(const MediaPosition& position, const DateTime& time,
                                                 int32_t direction, const BitMask32& channels) {
    beginRequest();
    _player.jumpToNearPosition(position.word(0), PagePosition(position.word(1), position.word(2)), time,
                               static_cast<uint32_t>(direction), channels);
}

// ---- The player's side

void LocalPlaybackClient::onRequest(PlaybackMessage& message) {
    // Page number 0 stands for no start position; the request then goes on from the client's
    // current one.
    if (message.position.number() == 0) {
        const MediaPosition current = position();
        message.position = PagePosition(current.word(1), current.word(2));
    }
}

bool LocalPlaybackClient::readFailed() {
    // Reports the stop code first, then returns false, so a caller can end the batch with a single
    // return.
    stopped(StopUnreadable);
    return false;
}

bool LocalPlaybackClient::onElements(const PlaybackMessage&, ElementBatch& batch) {
    ResultSet& set = *batch.resultSet;
    const ElementList& list = *batch.elements;
    // Read once, so one interval applies to the whole batch even if a new one is set meanwhile.
    // All elements of the batch share one position too.
    const Interval interval = playbackInterval();
    const MediaPosition position(set.currentSectionID(), batch.position->number(), batch.position->offset());
    for (size_t i = 0; i < list.size(); ++i) {
        const TimelineElement& element = list[i];
        const bool last = i + 1 == list.size();
        bool delivered = false;
        switch (element.mediaType()) {
        case kMediaVideo:
        case kMediaAudio:
            delivered = deliverMedia(set, element, last, position, interval);
            break;
        case kMediaTextIn:
            delivered = deliverTextIn(set, element, last, interval);
            break;
        case kMediaData:
            delivered = deliverData(set, element, last, position, interval);
            break;
        default:
            return readFailed();
        }
        if (!delivered) {
            return false;
        }
    }
    return !_pauseRequested;
}

bool LocalPlaybackClient::deliverMedia(ResultSet& set, const TimelineElement& element, bool last,
                                       const MediaPosition& position, const Interval& interval) {
    MediaElement media;
    const uint8_t* pieces[2] = {nullptr, nullptr};
    uint32_t lengths[2] = {0, 0};
    if (!set.readMedia(element, media, pieces, lengths)) {
        return readFailed();
    }
    // Only the batch's last element is held against the interval, so elements before it are
    // delivered even if they lie outside. Audio in last place does not end the request.
    if (last && media.mediaType() != kMediaAudio && !lies(interval, media.dateTime())) {
        return false;
    }
    MediaFrame frame = reframed<MediaFrame>(media);
    if (pieces[1] != nullptr) {
        // A payload that crosses into the next page is joined; one longer than the join buffer is unreadable.
        if (static_cast<uint64_t>(lengths[0]) + lengths[1] > _joinBuffer.size()) {
            return readFailed();
        }
        std::memcpy(_joinBuffer.data(), pieces[0], lengths[0]);
        std::memcpy(_joinBuffer.data() + lengths[0], pieces[1], lengths[1]);
        frame.setData(_joinBuffer.data());
    } else {
        frame.setData(pieces[0]);
    }
    frameReceived(frame, last, position);
    return true;
}

bool LocalPlaybackClient::deliverTextIn(ResultSet& set, const TimelineElement& element, bool last,
                                        const Interval& interval) {
    TextInElement textIn;
    if (!set.readTextIn(element, textIn)) {
        return readFailed();
    }
    if (last && !lies(interval, textIn.dateTime())) {
        return false;
    }
    // Text-in goes to its own queue, without a position or the last flag.
    queueTextIn(sessionHandle(), reframed<TextInFrame>(textIn));
    return true;
}

bool LocalPlaybackClient::deliverData(ResultSet& set, const TimelineElement& element, bool last,
                                      const MediaPosition& position, const Interval& interval) {
    DataElement data;
    if (!set.readData(element, data)) {
        return readFailed();
    }
    if (last && !lies(interval, data.dateTime())) {
        return false;
    }
    MediaFrame frame;
    frame.setMediaType(static_cast<uint16_t>(data.mediaType()));
    frame.setMediaID(data.mediaID());
    frame.setChannelMask(data.channelMask());
    frame.setStreamID(data.streamID());
    frame.setSequence(data.sequence());
    frame.setDateTime(data.dateTime());
    // The payload is always a full record long, whatever the text holds.
    frame.setPayloadLength(DataElement::RecordSize);
    // The record's section, its four state bytes, its word and its text; zeros behind them.
    std::memset(_dataBytes, 0, DataElement::RecordSize);
    // Buffer and bytes are reused for each record, so writing starts over at 0. Layout: section at
    // byte 0, vehicle state at 4, the three sensor values at 5 to 7, the data word at 8, the text
    // from 12 on.
    _dataBuffer.setPosition(0);
    _dataBuffer.putInt32(static_cast<int32_t>(data.sectionID()));
    _dataBuffer.putInt8(static_cast<int8_t>(data.vehicleState()));
    for (int32_t axis = 0; axis < 3; ++axis) {
        _dataBuffer.putInt8(data.gSensor()[axis]);
    }
    _dataBuffer.putInt32(static_cast<int32_t>(data.dataWord()));
    _dataBuffer.write(data.text(), DataElement::TextSize);
    frame.setData(_dataBytes);
    frameReceived(frame, last, position);
    return true;
}

void LocalPlaybackClient::onPaused(const PlaybackMessage& message, int32_t reason) {
    stopped(stopCodeOf(message.kind, reason));
}

// ---- The one storage of a local source

void LocalPlaybackClient::requestStorageList() {
    // The reply is a fixed single entry and does not depend on an open source.
    StorageList list;
    list.entries.emplace_back(IdNamePair::RECORDING, "");
    postStorageList(list, sessionHandle());
}

int32_t LocalPlaybackClient::requestStorageChange(const char*) {
    // There is nothing to switch to, so the change is reported as done at once and the id is
    // ignored.
    storageChangeDone(sessionHandle());
    return 0;
}
