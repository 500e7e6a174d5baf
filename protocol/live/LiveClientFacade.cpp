/*
 * Gives the live sessions their acceptance checks, their request methods and do-nothing versions
 * of the optional callbacks. A request takes one path: the method hands sendRequest a priority,
 * its own source position and a lambda, and the lambda has the live analyzer write the packet. The
 * lambdas capture the arguments by reference, so they are valid only until the request method
 * returns. Nothing comes back from a request here; answers arrive later as the received callbacks.
 */
#include "protocol/live/LiveClientFacade.h"

#include "basekit/BitMask32.h"
#include "protocol/ProfileList.h"
#include "protocol/VoiceCommand.h"
#include "protocol/live/LiveClientPacketAnalyzer.h"
#include "protocol/session/ConnectionState.h"

namespace {
constexpr const char* kSourceFile = "..\\protocol\\live\\LiveClientFacade";
constexpr uint8_t kLiveService = 1;
} // namespace

// The one check of the three that can refuse a peer: it must list profile number 1. The product
// and OEM checks below answer true without looking at their argument.
bool LiveClientFacade::checkProfile(const IProfileList& profiles) {
    return profiles.hasProfile(kLiveService);
}

bool LiveClientFacade::checkProduct(const ProductInfo&) {
    return true;
}

bool LiveClientFacade::checkOem(const RemoteOemInfo&) {
    return true;
}

// These eight have empty bodies instead of being pure, so a client overrides only the results it
// uses. LiveClient overrides none of them, so for it these packets are parsed and then ignored.
void LiveClientFacade::motionZoneInfoReceived(int32_t, const MotionZoneInfoCommand&) {}
void LiveClientFacade::privacyZoneInfoReceived(int32_t, const PrivacyZoneInfoCommand&) {}
void LiveClientFacade::eventListReceived(int32_t, const EventListLiveQueryResult&) {}
void LiveClientFacade::recordingIntervalReceived(int32_t, const RecordingIntervalLiveQueryResult&) {}
void LiveClientFacade::timeZoneReceived(int32_t, const TimeZoneLiveQueryResult&) {}
void LiveClientFacade::storageSpaceReceived(int32_t, const StorageSpaceLiveQueryResult&) {}
void LiveClientFacade::queryFailed(int32_t, const ErrorLiveQueryResult&) {}
void LiveClientFacade::rebootTimeReceived(int32_t, const RebootTimeLiveQueryResult&) {}

// The cast is unchecked: an override of createPacketAnalyzer must return a non-null
// LiveClientPacketAnalyzer. LiveClient returns the address of its one member, so all its sessions
// build their requests through the same object.
LiveClientPacketAnalyzer& LiveClientFacade::liveAnalyzer() {
    return static_cast<LiveClientPacketAnalyzer&>(*createPacketAnalyzer());
}

// Sends whatever mask it gets, even an unchanged one. LiveClient declares methods of the same
// names that hide the two mask requests, and its comparison with the last mask sent belongs there.
void LiveClientFacade::sendAudioChannelMask(int32_t handle, const BitMask32& mask) {
    sendRequest(handle, PRIORITY_NORMAL, kSourceFile, __LINE__, __PRETTY_FUNCTION__,
                [&](Packet& packet) { return liveAnalyzer().buildAudioChannelMask(packet, mask); });
}

void LiveClientFacade::sendVideoChannelMask(int32_t handle, const BitMask32& mask) {
    sendRequest(handle, PRIORITY_NORMAL, kSourceFile, __LINE__, __PRETTY_FUNCTION__,
                [&](Packet& packet) { return liveAnalyzer().buildVideoChannelMask(packet, mask); });
}

void LiveClientFacade::sendPtzCommand(int32_t handle, const ICameraPtzCommand& command) {
    sendRequest(handle, PRIORITY_NORMAL, kSourceFile, __LINE__, __PRETTY_FUNCTION__,
                [&](Packet& packet) { return liveAnalyzer().buildPtzCommand(packet, command); });
}

void LiveClientFacade::sendMediaCapability(int32_t handle, const INetStruct& capability) {
    sendRequest(handle, PRIORITY_NORMAL, kSourceFile, __LINE__, __PRETTY_FUNCTION__,
                [&](Packet& packet) { return liveAnalyzer().buildMediaCapability(packet, capability); });
}

void LiveClientFacade::sendAlarmCommand(int32_t handle, const IAlarmCommand& command) {
    sendRequest(handle, PRIORITY_NORMAL, kSourceFile, __LINE__, __PRETTY_FUNCTION__,
                [&](Packet& packet) { return liveAnalyzer().buildAlarmCommand(packet, command); });
}

void LiveClientFacade::sendVoiceCommand(int32_t handle, const IVoiceCommand& command) {
    const int32_t type = command.recordType();
    const int32_t priority =
        type == VOICE_INITIATION_COMMAND || type == VOICE_FINISH_COMMAND ? PRIORITY_URGENT : PRIORITY_NORMAL;
    sendRequest(handle, priority, kSourceFile, __LINE__, __PRETTY_FUNCTION__,
                [&](Packet& packet) { return liveAnalyzer().buildVoiceCommand(packet, command); });
}

// The outcome arrives as the callback that belongs to the query type, or as queryFailed when the
// recorder answers with a nonzero error code.
void LiveClientFacade::sendQuery(int32_t handle, LiveQueryType type, const Interval& interval,
                                 const BitMask32& mask) {
    sendRequest(handle, PRIORITY_NORMAL, kSourceFile, __LINE__, __PRETTY_FUNCTION__,
                [&](Packet& packet) { return liveAnalyzer().buildQuery(packet, type, interval, mask); });
}

void LiveClientFacade::sendMotionZoneCommand(int32_t handle, const IMotionZoneCommand& command) {
    sendRequest(handle, PRIORITY_NORMAL, kSourceFile, __LINE__, __PRETTY_FUNCTION__,
                [&](Packet& packet) { return liveAnalyzer().buildMotionZoneCommand(packet, command); });
}

void LiveClientFacade::sendPrivacyZoneCommand(int32_t handle, const IPrivacyZoneCommand& command) {
    sendRequest(handle, PRIORITY_NORMAL, kSourceFile, __LINE__, __PRETTY_FUNCTION__,
                [&](Packet& packet) { return liveAnalyzer().buildPrivacyZoneCommand(packet, command); });
}
