/*
 * Turns playback requests into packets on a session and decides which recorders the facade
 * accepts. Each send method passes its arguments unchanged through PLAYBACK_REQUEST, which calls
 * sendRequest with a lambda; inside it, playbackAnalyzer supplies the builder that fills the
 * packet. The methods keep no state between calls and return nothing: replies arrive as callbacks
 * that a subclass implements. Acceptance rests on the offered profiles alone, since the product
 * and OEM checks let everything through.
 */
#include "protocol/playback/PlaybackClientFacade.h"

#include "protocol/ProfileList.h"
#include "protocol/playback/PlaybackClientPacketAnalyzer.h"
#include "protocol/session/ConnectionState.h"

namespace {
// Goes with each request as its place of origin, next to the line and the function.
constexpr const char* kSourceFile = "..\\protocol\\playback\\PlaybackClientFacade";
constexpr uint8_t kPlaybackService = 2;
} // namespace

// A macro, not a function, so that __LINE__ and __PRETTY_FUNCTION__ belong to the send method that
// uses it. The build text is pasted behind the analyzer, so it must be a member call and must use
// the name packet, the lambda's parameter. In sendPauseRequest the lambda returns
// playbackAnalyzer().buildPauseRequest(packet, position). Capture is by reference: the arguments
// are not copied and must still be alive when the lambda runs.
#define PLAYBACK_REQUEST(handle, build)                                                                      \
    sendRequest(handle, PRIORITY_NORMAL, kSourceFile, __LINE__, __PRETTY_FUNCTION__,                         \
                [&](Packet& packet) { return playbackAnalyzer().build; })

// The one check that can refuse a recorder: the answer is false when its profiles lack service 2.
bool PlaybackClientFacade::checkProfile(const IProfileList& profiles) {
    return profiles.hasProfile(kPlaybackService);
}

bool PlaybackClientFacade::checkProduct(const ProductInfo&) {
    return true;
}

bool PlaybackClientFacade::checkOem(const RemoteOemInfo&) {
    return true;
}

// Has an empty body instead of being pure virtual, so a subclass with no use for these replies
// need not override it, unlike the other reply callbacks.
void PlaybackClientFacade::additionalDataReceived(int32_t, const AdditionalDataList&) {}

// Runs inside the request lambda, so the analyzer is asked for each time a packet is built. The
// cast is unchecked: createPacketAnalyzer must give a PlaybackClientPacketAnalyzer, and an object
// of another type would mean undefined behaviour, not an error.
PlaybackClientPacketAnalyzer& PlaybackClientFacade::playbackAnalyzer() {
    return static_cast<PlaybackClientPacketAnalyzer&>(*createPacketAnalyzer());
}

void PlaybackClientFacade::sendRecordingCalendarRequest(int32_t handle, const Date& from, const Date& to) {
    PLAYBACK_REQUEST(handle, buildRecordingCalendarRequest(packet, from, to));
}

void PlaybackClientFacade::sendRecordingTimeTableRequest(int32_t handle, const Interval& interval,
                                                         const BitMask32& channels) {
    PLAYBACK_REQUEST(handle, buildRecordingTimeTableRequest(packet, interval, channels));
}

void PlaybackClientFacade::sendPlayRequest(int32_t handle, const PlayRequest& request) {
    PLAYBACK_REQUEST(handle, buildPlayRequest(packet, request));
}

void PlaybackClientFacade::sendSectionListRequest(int32_t handle, const Interval& interval,
                                                  const BitMask32& channels) {
    PLAYBACK_REQUEST(handle, buildSectionListRequest(packet, interval, channels));
}

void PlaybackClientFacade::sendPauseRequest(int32_t handle, const MediaPosition& position) {
    PLAYBACK_REQUEST(handle, buildPauseRequest(packet, position));
}

void PlaybackClientFacade::sendEventCalendarRequest(int32_t handle, const Date& from, const Date& to,
                                                    bool textIn) {
    PLAYBACK_REQUEST(handle, buildEventCalendarRequest(packet, from, to, textIn));
}

void PlaybackClientFacade::sendEventListRequest(int32_t handle, const EventListRequest& request) {
    PLAYBACK_REQUEST(handle, buildEventListRequest(packet, request));
}

// Carries a count and a direction but no interval or filter, so what it continues has to come from
// an earlier sendEventListRequest.
void PlaybackClientFacade::sendEventListContinueRequest(int32_t handle, uint32_t maxItemCount, bool forward) {
    PLAYBACK_REQUEST(handle, buildEventListContinueRequest(packet, maxItemCount, forward));
}

void PlaybackClientFacade::sendJumpToPositionRequest(int32_t handle, const MediaPosition& position,
                                                     uint64_t mediaId) {
    PLAYBACK_REQUEST(handle, buildJumpToPositionRequest(packet, position, mediaId));
}

void PlaybackClientFacade::sendJumpToEventRequest(int32_t handle, const MediaPosition& position,
                                                  const BitMask32& channels) {
    PLAYBACK_REQUEST(handle, buildJumpToEventRequest(packet, position, channels));
}

void PlaybackClientFacade::sendTextInEventListRequest(int32_t handle, const Interval& interval,
                                                      const std::vector<std::string>& texts, bool ignoreCase,
                                                      uint32_t maxItemCount) {
    PLAYBACK_REQUEST(handle, buildTextInListRequest(packet, interval, texts, ignoreCase, maxItemCount));
}

void PlaybackClientFacade::sendTextInEventListContinueRequest(int32_t handle, uint32_t maxItemCount,
                                                              bool forward) {
    PLAYBACK_REQUEST(handle, buildTextInListContinueRequest(packet, maxItemCount, forward));
}

void PlaybackClientFacade::sendJumpToMediaIDRequest(int32_t handle, uint32_t value, uint64_t mediaId,
                                                    const BitMask32& channels) {
    PLAYBACK_REQUEST(handle, buildJumpToMediaIdRequest(packet, value, mediaId, channels));
}

void PlaybackClientFacade::sendJumpToNearPositionRequest(int32_t handle, const MediaPosition& position,
                                                         const DateTime& time, int32_t value,
                                                         const BitMask32& channels) {
    PLAYBACK_REQUEST(handle, buildJumpToNearPositionRequest(packet, position, time, value, channels));
}

void PlaybackClientFacade::sendPlaybackIntervalRequest(int32_t handle, const Interval& interval) {
    PLAYBACK_REQUEST(handle, buildPlaybackIntervalRequest(packet, interval));
}

void PlaybackClientFacade::sendStorageListRequest(int32_t handle, bool flag) {
    PLAYBACK_REQUEST(handle, buildStorageListRequest(packet, flag));
}

// Only the pointer is handed on, so the text behind storageId must stay valid while the packet is
// built.
void PlaybackClientFacade::sendStorageChangeRequest(int32_t handle, const char* storageId) {
    PLAYBACK_REQUEST(handle, buildStorageChangeRequest(packet, storageId));
}

void PlaybackClientFacade::sendAdditionalDataRequest(int32_t handle, const Interval& interval, int32_t a,
                                                     int32_t b) {
    PLAYBACK_REQUEST(handle, buildAdditionalDataRequest(packet, interval, a, b));
}
