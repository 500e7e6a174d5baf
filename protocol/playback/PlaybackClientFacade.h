#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/facade/ClientFacade.h"
#include "protocol/playback/PlaybackLists.h"

class EventListRequest;
class MediaFrame;
class MediaPosition;
class PlayRequest;
class PlaybackClientPacketAnalyzer;
class TextInFrame;

// The facade of playback sessions: it accepts recorders that offer the playback service, sends the
// playback requests by session handle and receives every playback reply as a callback on the
// dispatcher's worker thread. Records and lists handed to a callback live for the call only; a callback
// may move the date sets and the time table away. Requests throw InvalidSessionHandleException or
// SendQueueOverflowException and leave the facade usable.
class PlaybackClientFacade : public ClientFacade {
public:
    using ClientFacade::ClientFacade;

    // True when the recorder offers the playback service (2).
    bool checkProfile(const IProfileList& profiles) override;
    bool checkProduct(const ProductInfo& product) override;
    bool checkOem(const RemoteOemInfo& oem) override;

    virtual void recordingCalendarReceived(int32_t handle, DateSet& dates) = 0;
    virtual void recordingTimeTableReceived(int32_t handle, TimeTable& slices) = 0;
    virtual void sectionListReceived(int32_t handle, const BitMask32& channels, const Interval& interval,
                                     const SectionIds& sections) = 0;
    // The frame's data point into the received packet.
    virtual void mediaReceived(int32_t handle, const MediaFrame& frame, bool flag,
                               const MediaPosition& position) = 0;
    virtual void pauseReceived(int32_t handle, uint32_t reason) = 0;
    virtual void eventCalendarReceived(int32_t handle, DateSet& dates) = 0;
    virtual void eventListReceived(int32_t handle, const EventList& list) = 0;
    virtual void textInReceived(int32_t handle, const TextInFrame& frame, bool flag,
                                const MediaPosition& position) = 0;
    virtual void textInListReceived(int32_t handle, const TextInList& list) = 0;
    virtual void storageListReceived(int32_t handle, const StorageList& list) = 0;
    virtual void storageChanged(int32_t handle) = 0;
    // Does nothing.
    virtual void additionalDataReceived(int32_t handle, const AdditionalDataList& entries);

    void sendRecordingCalendarRequest(int32_t handle, const Date& from, const Date& to);
    void sendRecordingTimeTableRequest(int32_t handle, const Interval& interval, const BitMask32& channels);
    void sendPlayRequest(int32_t handle, const PlayRequest& request);
    void sendSectionListRequest(int32_t handle, const Interval& interval, const BitMask32& channels);
    void sendPauseRequest(int32_t handle, const MediaPosition& position);
    void sendEventCalendarRequest(int32_t handle, const Date& from, const Date& to, bool textIn);
    void sendEventListRequest(int32_t handle, const EventListRequest& request);
    void sendEventListContinueRequest(int32_t handle, uint32_t maxItemCount, bool forward);
    void sendJumpToPositionRequest(int32_t handle, const MediaPosition& position, uint64_t mediaId);
    void sendJumpToEventRequest(int32_t handle, const MediaPosition& position, const BitMask32& channels);
    void sendTextInEventListRequest(int32_t handle, const Interval& interval,
                                    const std::vector<std::string>& texts, bool ignoreCase,
                                    uint32_t maxItemCount);
    void sendTextInEventListContinueRequest(int32_t handle, uint32_t maxItemCount, bool forward);
    void sendJumpToMediaIDRequest(int32_t handle, uint32_t value, uint64_t mediaId,
                                  const BitMask32& channels);
    void sendJumpToNearPositionRequest(int32_t handle, const MediaPosition& position, const DateTime& time,
                                       int32_t value, const BitMask32& channels);
    void sendPlaybackIntervalRequest(int32_t handle, const Interval& interval);
    void sendStorageListRequest(int32_t handle, bool flag);
    void sendStorageChangeRequest(int32_t handle, const char* storageId);
    void sendAdditionalDataRequest(int32_t handle, const Interval& interval, int32_t a, int32_t b);

private:
    // The analyzer of the facade's sessions, which builds the playback requests.
    PlaybackClientPacketAnalyzer& playbackAnalyzer();
};
