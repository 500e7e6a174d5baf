#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "protocol/facade/SessionRecord.h"
#include "protocol/playback/PlaybackClient.h"
#include "protocol/playback/PlaybackClientFacade.h"
#include "protocol/playback/PlaybackClientPacketAnalyzer.h"

// The playback client over the network: a PlaybackClient whose transport is a playback facade with 64
// session slots on the control's playback dispatcher. Replies become messages to the control's window
// (the section list a listener call), media and stops feed the state machine. Requests without a session
// are ignored; the facade's exceptions reach the caller. The current session handle is written on the
// dispatcher's worker and read on the user-interface thread; a stale handle only makes the facade throw.
class RemotePlaybackClient : public PlaybackClient, public PlaybackClientFacade {
public:
    static constexpr int32_t kSlotCount = 64;
    // Recorders of this product code switch storage without being asked.
    static constexpr uint32_t kLocalStorageChangeProduct = 204;
    static constexpr int32_t kRequestedCloseReason = 301;

    explicit RemotePlaybackClient(Dispatcher& playbackDispatcher);
    // Stops the media dispatchers, then closes the facade.
    ~RemotePlaybackClient() override;

    void open(int32_t bufferSize) override;
    // Closes the facade: the dispatcher stops and every session ends.
    void close() override;
    void sendPause(const MediaPosition& position) override;
    void sendPlay(const PlayRequest& request) override;
    void sendJumpToPosition(const MediaPosition& position, uint64_t mediaId) override;
    void sendJumpToEvent(const MediaPosition& position, const BitMask32& channels) override;
    void sendJumpToMediaId(uint32_t value, uint64_t mediaId, const BitMask32& channels) override;
    void sendJumpToNearPosition(const MediaPosition& position, const DateTime& time, int32_t value,
                                const BitMask32& channels) override;
    int32_t sessionHandle() override { return _currentHandle; }
    int32_t connect(const char* address, uint16_t port, const char* user, const void* password,
                    int32_t passwordLength, int32_t passwordForm) override;
    using ClientFacade::connect;
    // Every connection ends, reporting reason 301.
    void disconnect() override;
    using CommonFacade::disconnect;
    bool isConnected() override;
    uint32_t maxMediaSize() override;
    bool backupNetworkFailSupported() override;
    const RemoteAudioInfo* remoteAudioInfo() override;
    void requestRecordingCalendar() override;
    void requestRecordingTimeTable(const Interval& interval, const BitMask32& channels) override;
    void requestSectionList(const Interval& interval, const BitMask32& channels) override;
    void requestEventCalendar() override;
    void requestEventList(const EventListRequest& request) override;
    void requestEventListContinue(uint32_t maxItemCount, bool forward) override;
    void requestTextInCalendar() override;
    void requestTextInList(const Interval& interval, const std::vector<std::string>& texts, bool ignoreCase,
                           uint32_t maxItemCount) override;
    void requestTextInListContinue(uint32_t maxItemCount, bool forward) override;
    void requestPlaybackInterval(const Interval& interval) override;
    // Recorders older than version 1.2 get no request: the list of one recording storage is answered here.
    void requestStorageList() override;
    // -1 without a session.
    int32_t requestStorageChange(const char* storageId) override;

    void closed(int32_t handle, int32_t reason, void* clientData) override;
    void connected(int32_t handle, void* clientData) override;
    void loggedIn(int32_t handle, const LoginResult& result) override;
    void loginRejected(int32_t handle, const LoginResult& result) override;
    void finReceived(int32_t handle, const FinOption& option) override;
    void remoteSystemInfoReceived(int32_t handle, const RemoteSystemInfo& info) override;
    void productInfoReceived(int32_t handle, const ProductInfo& info) override;
    ClientPacketAnalyzer* createPacketAnalyzer() override { return &_analyzer; }
    void recordingCalendarReceived(int32_t handle, DateSet& dates) override;
    void recordingTimeTableReceived(int32_t handle, TimeTable& slices) override;
    void sectionListReceived(int32_t handle, const BitMask32& channels, const Interval& interval,
                             const SectionIds& sections) override;
    void mediaReceived(int32_t handle, const MediaFrame& frame, bool flag,
                       const MediaPosition& position) override;
    void pauseReceived(int32_t handle, uint32_t reason) override;
    void eventCalendarReceived(int32_t handle, DateSet& dates) override;
    void eventListReceived(int32_t handle, const EventList& list) override;
    void textInReceived(int32_t handle, const TextInFrame& frame, bool flag,
                        const MediaPosition& position) override;
    void textInListReceived(int32_t handle, const TextInList& list) override;
    void storageListReceived(int32_t handle, const StorageList& list) override;
    void storageChanged(int32_t handle) override;
    // One debug line per entry.
    void additionalDataReceived(int32_t handle, const AdditionalDataList& entries) override;

private:
    // The record of a handle's slot; null for an unknown handle.
    SessionRecord* recordOf(int32_t handle);
    bool hasSession() const { return _currentHandle != -1; }
    bool supportsStorageList();

    std::atomic<int32_t> _currentHandle{-1};
    PlaybackClientPacketAnalyzer _analyzer;
    std::array<std::unique_ptr<SessionRecord>, kSlotCount> _records;
    std::atomic<bool> _textInCalendar{false};
};

// Whether a recorder of this version text answers storage-list requests: its first dot-separated part
// is above 1 or its second is at least 2 ("2.0.0" and "1.2" do, "1.1.9", "1" and "" do not).
bool versionSupportsStorageList(const char* version);
