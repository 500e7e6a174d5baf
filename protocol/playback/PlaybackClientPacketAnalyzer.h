#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/ClientPacketAnalyzer.h"

class BitMask32;
class Date;
class DateTime;
class EventListRequest;
class Interval;
class MediaPosition;
class PlayRequest;
class PlaybackClientFacade;

// Builds every playback request and reads every playback reply of a logged-in session into records for
// the facade's callbacks. A reply whose counts, lengths or strings ask for more bytes than its body holds
// is dropped whole with a debug line; nothing past the body is read. Holds no state.
class PlaybackClientPacketAnalyzer : public ClientPacketAnalyzer {
public:
    // Playback replies go to their readers (when the facade is a playback facade); the rest to
    // analyzeCommon. Answers true.
    bool analyze(int32_t handle, Packet& packet, ISessionFacade& facade) override;

    virtual bool analyzeRecordingCalendar(int32_t handle, Packet& packet, PlaybackClientFacade& facade);
    virtual bool analyzeRecordingTimeTable(int32_t handle, Packet& packet, PlaybackClientFacade& facade);
    virtual bool analyzeSectionList(int32_t handle, Packet& packet, PlaybackClientFacade& facade);
    virtual bool analyzeMedia(int32_t handle, Packet& packet, PlaybackClientFacade& facade);
    virtual bool analyzePause(int32_t handle, Packet& packet, PlaybackClientFacade& facade);
    virtual bool analyzeEventCalendar(int32_t handle, Packet& packet, PlaybackClientFacade& facade);
    virtual bool analyzeEventList(int32_t handle, Packet& packet, PlaybackClientFacade& facade);
    virtual bool analyzeTextIn(int32_t handle, Packet& packet, PlaybackClientFacade& facade);
    virtual bool analyzeTextInList(int32_t handle, Packet& packet, PlaybackClientFacade& facade);
    virtual bool analyzeStorageList(int32_t handle, Packet& packet, PlaybackClientFacade& facade);
    virtual bool analyzeStorageChange(int32_t handle, Packet& packet, PlaybackClientFacade& facade);
    virtual bool analyzeAdditionalData(int32_t handle, Packet& packet, PlaybackClientFacade& facade);

    // Every builder writes one finished packet (padded) and answers true.
    virtual bool buildRecordingCalendarRequest(Packet& packet, const Date& from, const Date& to);
    virtual bool buildRecordingTimeTableRequest(Packet& packet, const Interval& interval,
                                                const BitMask32& channels);
    virtual bool buildPlayRequest(Packet& packet, const PlayRequest& request);
    // The mask goes before the interval.
    virtual bool buildSectionListRequest(Packet& packet, const Interval& interval, const BitMask32& channels);
    virtual bool buildPauseRequest(Packet& packet, const MediaPosition& position);
    virtual bool buildEventCalendarRequest(Packet& packet, const Date& from, const Date& to, bool textIn);
    virtual bool buildEventListRequest(Packet& packet, const EventListRequest& request);
    // The bool goes before the count.
    virtual bool buildEventListContinueRequest(Packet& packet, uint32_t maxItemCount, bool forward);
    virtual bool buildJumpToPositionRequest(Packet& packet, const MediaPosition& position, uint64_t mediaId);
    // The position, a zero media id and the mask.
    virtual bool buildJumpToEventRequest(Packet& packet, const MediaPosition& position,
                                         const BitMask32& channels);
    virtual bool buildJumpToNearPositionRequest(Packet& packet, const MediaPosition& position,
                                                const DateTime& time, int32_t value,
                                                const BitMask32& channels);
    virtual bool buildPlaybackIntervalRequest(Packet& packet, const Interval& interval);
    // The count goes after the interval and the bool last.
    virtual bool buildTextInListRequest(Packet& packet, const Interval& interval,
                                        const std::vector<std::string>& texts, bool ignoreCase,
                                        uint32_t maxItemCount);
    virtual bool buildTextInListContinueRequest(Packet& packet, uint32_t maxItemCount, bool forward);
    virtual bool buildJumpToMediaIdRequest(Packet& packet, uint32_t value, uint64_t mediaId,
                                           const BitMask32& channels);
    virtual bool buildStorageListRequest(Packet& packet, bool flag);
    virtual bool buildStorageChangeRequest(Packet& packet, const char* storageId);
    virtual bool buildAdditionalDataRequest(Packet& packet, const Interval& interval, int32_t a, int32_t b);
};
