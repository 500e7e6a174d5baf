/*
 * Ties the playback client to its network sessions. Requests go out on _currentHandle, and answers
 * come back as callbacks that feed the playback state, post a message to the window or call the
 * listener. Each slot has a SessionRecord that is marked when the session connects, filled by the
 * login answer and reset when the session closes. The records outlive the sessions, so a slot's
 * record is used again by the next session in it.
 */
#include "protocol/playback/RemotePlaybackClient.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "basekit/Date.h"
#include "basekit/DebugOutput.h"
#include "platform/ui/Window.h"
#include "protocol/FeatureSwitchOption.h"
#include "protocol/FinOption.h"
#include "protocol/LoginCredentials.h"
#include "protocol/RemoteAudioInfo.h"
#include "protocol/ValueOptions.h"
#include "protocol/facade/ConnectionInfo.h"
#include "protocol/playback/IPlaybackListener.h"
#include "protocol/playback/PlaybackMessages.h"

namespace {
// The search window of every calendar request.
const Date kCalendarFrom(1900, 1, 1);
const Date kCalendarTo(2100, 12, 31);

platform::ui::WPARAM wParamOf(int32_t handle) {
    return static_cast<platform::ui::WPARAM>(handle);
}
} // namespace

// Splits the version at its dots and compares the parts as numbers, not as text: "1.10" passes
// because 10 is at least 2, "2.0" passes on its first part, and "1.1.9" fails because the third
// part is not looked at. An empty version gives false. The pointer must not be null, as it is read
// at once.
bool versionSupportsStorageList(const char* version) {
    std::vector<std::string> parts;
    std::string part;
    for (const char* c = version;; ++c) {
        // The terminator is handled like a dot, so that the last part, which no dot follows, is
        // stored too.
        if (*c == '.' || *c == '\0') {
            // Empty parts are dropped, so "1..2" is read as 1 and 2.
            if (!part.empty()) {
                parts.push_back(part);
            }
            part.clear();
            if (*c == '\0') {
                break;
            }
        } else {
            part += *c;
        }
    }
    if (parts.empty()) {
        return false;
    }
    // strtol stops at the first character that is not a digit, so "2b" counts as 2, and a part
    // without leading digits counts as 0.
    if (std::strtol(parts[0].c_str(), nullptr, 10) > 1) {
        return true;
    }
    return parts.size() > 1 && std::strtol(parts[1].c_str(), nullptr, 10) >= 2;
}

RemotePlaybackClient::RemotePlaybackClient(Dispatcher& playbackDispatcher)
    : PlaybackClientFacade(kSlotCount, playbackDispatcher) {
    for (std::unique_ptr<SessionRecord>& record : _records) {
        // Made once and only reset afterwards, so pointers given to sessions as client data stay
        // valid as long as the client.
        record = std::make_unique<SessionRecord>();
    }
}

RemotePlaybackClient::~RemotePlaybackClient() {
    // The network thread stops first: until then a packet may still be put into the media queues.
    ClientFacade::close();
    stopMediaDispatchers();
}

void RemotePlaybackClient::open(int32_t) {
    ClientFacade::open();
}

void RemotePlaybackClient::close() {
    ClientFacade::close();
}

// Gives null when the handle has no slot, so callers must check the result.
SessionRecord* RemotePlaybackClient::recordOf(int32_t handle) {
    const int32_t slot = indexOfHandle(handle);
    return slot == -1 ? nullptr : _records[static_cast<size_t>(slot)].get();
}

// Without a session the pause is dropped and the caller is not told; the other sends and requests
// guarded by hasSession() behave the same way.
void RemotePlaybackClient::sendPause(const MediaPosition& position) {
    if (hasSession()) {
        sendPauseRequest(_currentHandle, position);
    }
}

void RemotePlaybackClient::sendPlay(const PlayRequest& request) {
    if (hasSession()) {
        sendPlayRequest(_currentHandle, request);
    }
}

void RemotePlaybackClient::sendJumpToPosition(const MediaPosition& position, uint64_t mediaId) {
    if (hasSession()) {
        sendJumpToPositionRequest(_currentHandle, position, mediaId);
    }
}

void RemotePlaybackClient::sendJumpToEvent(const MediaPosition& position, const BitMask32& channels) {
    if (hasSession()) {
        sendJumpToEventRequest(_currentHandle, position, channels);
    }
}

void RemotePlaybackClient::sendJumpToMediaId(uint32_t value, uint64_t mediaId, const BitMask32& channels) {
    if (hasSession()) {
        sendJumpToMediaIDRequest(_currentHandle, value, mediaId, channels);
    }
}

void RemotePlaybackClient::sendJumpToNearPosition(const MediaPosition& position, const DateTime& time,
                                                  int32_t value, const BitMask32& channels) {
    if (hasSession()) {
        sendJumpToNearPositionRequest(_currentHandle, position, time, value, channels);
    }
}

// The session starts with null client data, because its slot is known only once the handle exists;
// the record is attached afterwards. A callback that still gets null finds the record through
// recordOf instead. Returns the handle, or -1 on failure.
int32_t RemotePlaybackClient::connect(const char* address, uint16_t port, const char* user,
                                      const void* password, int32_t passwordLength, int32_t passwordForm) {
    const ConnectionInfo info(address, port, user, password, passwordLength, passwordForm);
    const int32_t handle = ClientFacade::connect(info, nullptr);
    if (handle != -1) {
        MutexLock guard(_tableMutex);
        const int32_t slot = indexOfHandle(handle);
        // The handle may have no slot by now; it is still returned, just without a record
        // attached.
        if (slot != -1) {
            setSessionData(handle, _records[static_cast<size_t>(slot)].get());
        }
    }
    return handle;
}

// Closes the session of every slot in use, not only the current one.
void RemotePlaybackClient::disconnect() {
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        int32_t handle = -1;
        {
            // The lock covers only the lookup and is released before the disconnect call, so that
            // call does not run with the table locked by this method.
            MutexLock guard(_tableMutex);
            handle = handleOfSlot(slot);
        }
        if (handle != -1) {
            // Must be set before the disconnect, since closed() reads it to choose the reason it
            // reports.
            _records[static_cast<size_t>(slot)]->closeRequested = true;
            CommonFacade::disconnect(handle);
        }
    }
}

bool RemotePlaybackClient::isConnected() {
    for (const std::unique_ptr<SessionRecord>& record : _records) {
        // A session counts from the moment it is connected, before any login answer has come.
        if (record->connected || record->loginCode == LoginResult::SUCCESS) {
            return true;
        }
    }
    return false;
}

uint32_t RemotePlaybackClient::maxMediaSize() {
    auto* option = static_cast<MaxMediaSizeOption*>(syncOption(_currentHandle, SYNC_OPTION_MAX_MEDIA_SIZE));
    // 0 means that the session has no such option, so callers must not take it for a real limit.
    return option ? option->value() : 0;
}

bool RemotePlaybackClient::backupNetworkFailSupported() {
    // The option's presence is the whole answer; its content is not read.
    return syncOption(_currentHandle, SYNC_OPTION_BACKUP_NETWORK_FAIL) != nullptr;
}

const RemoteAudioInfo* RemotePlaybackClient::remoteAudioInfo() {
    // A missing option comes back as null, so callers must check before use. The cast relies on
    // this id being used for a RemoteAudioInfo.
    return static_cast<RemoteAudioInfo*>(syncOption(_currentHandle, SYNC_OPTION_REMOTE_AUDIO_INFO));
}

void RemotePlaybackClient::requestRecordingCalendar() {
    if (hasSession()) {
        sendRecordingCalendarRequest(_currentHandle, kCalendarFrom, kCalendarTo);
    }
}

void RemotePlaybackClient::requestRecordingTimeTable(const Interval& interval, const BitMask32& channels) {
    if (hasSession()) {
        sendRecordingTimeTableRequest(_currentHandle, interval, channels);
    }
}

void RemotePlaybackClient::requestSectionList(const Interval& interval, const BitMask32& channels) {
    if (hasSession()) {
        sendSectionListRequest(_currentHandle, interval, channels);
    }
}

void RemotePlaybackClient::requestEventCalendar() {
    if (hasSession()) {
        // Both calendar requests are answered through eventCalendarReceived, which picks the
        // window message by this flag. It is set before sending, so that even a quick answer finds
        // it.
        _textInCalendar = false;
        sendEventCalendarRequest(_currentHandle, kCalendarFrom, kCalendarTo, false);
    }
}

void RemotePlaybackClient::requestEventList(const EventListRequest& request) {
    if (hasSession()) {
        sendEventListRequest(_currentHandle, request);
    }
}

void RemotePlaybackClient::requestEventListContinue(uint32_t maxItemCount, bool forward) {
    if (hasSession()) {
        sendEventListContinueRequest(_currentHandle, maxItemCount, forward);
    }
}

void RemotePlaybackClient::requestTextInCalendar() {
    if (hasSession()) {
        _textInCalendar = true;
        sendEventCalendarRequest(_currentHandle, kCalendarFrom, kCalendarTo, true);
    }
}

void RemotePlaybackClient::requestTextInList(const Interval& interval, const std::vector<std::string>& texts,
                                             bool ignoreCase, uint32_t maxItemCount) {
    if (hasSession()) {
        sendTextInEventListRequest(_currentHandle, interval, texts, ignoreCase, maxItemCount);
    }
}

void RemotePlaybackClient::requestTextInListContinue(uint32_t maxItemCount, bool forward) {
    if (hasSession()) {
        sendTextInEventListContinueRequest(_currentHandle, maxItemCount, forward);
    }
}

void RemotePlaybackClient::requestPlaybackInterval(const Interval& interval) {
    if (hasSession()) {
        sendPlaybackIntervalRequest(_currentHandle, interval);
    }
}

bool RemotePlaybackClient::supportsStorageList() {
    return versionSupportsStorageList(productInfo().version());
}

void RemotePlaybackClient::requestStorageList() {
    // Read once, because connected() and closed() may change _currentHandle meanwhile; the check
    // and the send then use the same handle.
    const int32_t handle = _currentHandle;
    if (handle == -1) {
        return;
    }
    if (supportsStorageList()) {
        sendStorageListRequest(handle, false);
        return;
    }
    // A recorder whose version lacks the list is not asked. A list with the single RECORDING entry
    // goes through the same callback as a real answer, so the receiver needs no special case.
    StorageList local;
    local.entries.emplace_back(IdNamePair::RECORDING, "");
    storageListReceived(handle, local);
}

// Returns -1 without a session, else 0. The 0 says only that the change was taken up; its end is
// reported through storageChangeDone.
int32_t RemotePlaybackClient::requestStorageChange(const char* storageId) {
    const int32_t handle = _currentHandle;
    if (handle == -1) {
        return -1;
    }
    // For this product nothing is sent, and the change is reported as done before the method
    // returns.
    if (productInfo().code() == kLocalStorageChangeProduct) {
        storageChangeDone(handle);
        return 0;
    }
    // Comes before the request, so that the recorder's answer cannot arrive ahead of this step.
    storageChanging();
    sendStorageChangeRequest(handle, storageId);
    return 0;
}

void RemotePlaybackClient::closed(int32_t handle, int32_t reason, void* clientData) {
    // compare_exchange_strong overwrites its first argument when the values differ, so a copy is
    // passed and handle stays usable below.
    int32_t expected = handle;
    // Clears the current handle only if it is this session's: when 5 is current and 3 closes, 5
    // stays.
    _currentHandle.compare_exchange_strong(expected, -1);
    auto* record = clientData ? static_cast<SessionRecord*>(clientData) : recordOf(handle);
    if (record) {
        // Read before reset() so that the reset cannot lose it.
        const bool closeRequested = record->closeRequested;
        record->reset();
        if (closeRequested) {
            // A close asked for through disconnect() is reported with this reason, whatever reason
            // the network layer gave.
            reason = kRequestedCloseReason;
        }
    }
    PlaybackClient::sessionClosed(handle, reason);
}

void RemotePlaybackClient::connected(int32_t handle, void* clientData) {
    // The newest connection becomes the target of all later requests, even if an older session is
    // still open.
    _currentHandle = handle;
    auto* record = clientData ? static_cast<SessionRecord*>(clientData) : recordOf(handle);
    if (record) {
        record->connected = true;
    }
}

void RemotePlaybackClient::loggedIn(int32_t handle, const LoginResult& result) {
    if (SessionRecord* record = recordOf(handle)) {
        // Stored before sessionOpened, so that whatever the opening sets off already finds the
        // login result.
        record->storeLogin(result);
    }
    sessionOpened(handle);
}

// Keeps the result for later queries but does not open the session.
void RemotePlaybackClient::loginRejected(int32_t handle, const LoginResult& result) {
    if (SessionRecord* record = recordOf(handle)) {
        record->storeLogin(result);
    }
}

void RemotePlaybackClient::finReceived(int32_t handle, const FinOption& option) {
    // The message carries its own heap copy, so its handler does not depend on the caller's option
    // still existing.
    platform::ui::postCell(window(), WM_PLAYBACK_FIN, wParamOf(handle), std::make_unique<FinOption>(option));
}

void RemotePlaybackClient::remoteSystemInfoReceived(int32_t handle, const RemoteSystemInfo& info) {
    systemInfoReceived(handle, info);
}

void RemotePlaybackClient::productInfoReceived(int32_t handle, const ProductInfo& info) {
    // The base class must be named here; an unqualified call would find this method again and
    // recurse without end.
    PlaybackClient::productInfoReceived(handle, info);
}

void RemotePlaybackClient::recordingCalendarReceived(int32_t handle, DateSet& dates) {
    postDateSet(dates, handle, WM_PLAYBACK_RECORDING_CALENDAR);
}

void RemotePlaybackClient::recordingTimeTableReceived(int32_t handle, TimeTable& slices) {
    postTimeTable(slices, handle);
}

void RemotePlaybackClient::sectionListReceived(int32_t handle, const BitMask32& channels,
                                               const Interval& interval, const SectionIds& sections) {
    // Called directly on the thread that brought the answer, not posted to the window; without a
    // listener the answer is dropped.
    if (IPlaybackListener* current = listener()) {
        current->playbackSectionList(handle, channels, interval, sections);
    }
}

void RemotePlaybackClient::mediaReceived(int32_t, const MediaFrame& frame, bool flag,
                                         const MediaPosition& position) {
    frameReceived(frame, flag, position);
}

void RemotePlaybackClient::pauseReceived(int32_t, uint32_t reason) {
    // The answer to a pause serves as the recorder's stop, for example the one the
    // waiting-for-stop state needs before it sends its kept request.
    stopped(reason);
}

void RemotePlaybackClient::eventCalendarReceived(int32_t handle, DateSet& dates) {
    postDateSet(dates, handle, _textInCalendar ? WM_PLAYBACK_TEXT_IN_CALENDAR : WM_PLAYBACK_EVENT_CALENDAR);
}

void RemotePlaybackClient::eventListReceived(int32_t handle, const EventList& list) {
    platform::ui::postCell(window(), WM_PLAYBACK_EVENT_LIST, wParamOf(handle),
                           std::make_unique<EventList>(list));
}

void RemotePlaybackClient::textInReceived(int32_t handle, const TextInFrame& frame, bool,
                                          const MediaPosition&) {
    // The flag and position are left out, as a queued text-in record has no field for them.
    queueTextIn(handle, frame);
}

void RemotePlaybackClient::textInListReceived(int32_t handle, const TextInList& list) {
    platform::ui::postCell(window(), WM_PLAYBACK_TEXT_IN_LIST, wParamOf(handle),
                           std::make_unique<TextInList>(list));
}

void RemotePlaybackClient::storageListReceived(int32_t handle, const StorageList& list) {
    postStorageList(list, handle);
}

void RemotePlaybackClient::storageChanged(int32_t handle) {
    // Ends a storage change in the same way as the product that needs no request.
    storageChangeDone(handle);
}

// The entries are only written to the debug output; nothing is stored or passed on.
void RemotePlaybackClient::additionalDataReceived(int32_t, const AdditionalDataList& entries) {
    for (const AdditionalDataEntry& entry : entries) {
        debugPrintln("Section :%u, speedPulse :%u, vehicle : %u, GSensor (%d,%d,%d)", entry.section,
                     entry.speedPulse, entry.vehicle, entry.gSensorX, entry.gSensorY, entry.gSensorZ);
    }
}
