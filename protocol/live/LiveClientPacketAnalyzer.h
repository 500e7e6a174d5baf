#pragma once

#include <cstdint>

#include "protocol/ClientPacketAnalyzer.h"
#include "protocol/live/LiveQueryResult.h"

class BitMask32;
class IAlarmCommand;
class ICameraPtzCommand;
class IMotionZoneCommand;
class INetStruct;
class IPrivacyZoneCommand;
class IVoiceCommand;
class LiveClientFacade;

// Reads the live packets of a logged-in session into media frames, records and query results for the
// facade's callbacks, and builds the live requests. A packet whose record does not fit the bytes received
// is dropped with a debug line; nothing past the packet's body is read. Holds no state.
class LiveClientPacketAnalyzer : public ClientPacketAnalyzer {
public:
    // Live types go to their readers (when the facade is a live facade); the rest to analyzeCommon.
    bool analyze(int32_t handle, Packet& packet, ISessionFacade& facade) override;

    virtual bool analyzeMediaFrame(int32_t handle, Packet& packet, LiveClientFacade& facade);
    virtual bool analyzeCameraInfo(int32_t handle, Packet& packet, LiveClientFacade& facade);
    virtual bool analyzeEventInfo(int32_t handle, Packet& packet, LiveClientFacade& facade);
    virtual bool analyzePtz(int32_t handle, Packet& packet, LiveClientFacade& facade);
    virtual bool analyzeAlarm(int32_t handle, Packet& packet, LiveClientFacade& facade);
    virtual bool analyzeVoice(int32_t handle, Packet& packet, LiveClientFacade& facade);
    virtual bool analyzeQueryResult(int32_t handle, Packet& packet, LiveClientFacade& facade);
    virtual bool analyzeMotionZone(int32_t handle, Packet& packet, LiveClientFacade& facade);
    virtual bool analyzePrivacyZone(int32_t handle, Packet& packet, LiveClientFacade& facade);

    virtual bool buildChannelMask(Packet& packet, const BitMask32& mask);
    virtual bool buildAudioChannelMask(Packet& packet, const BitMask32& mask);
    virtual bool buildVideoChannelMask(Packet& packet, const BitMask32& mask);
    virtual bool buildPtzCommand(Packet& packet, const ICameraPtzCommand& command);
    // The media capability record is the caller's; it is written as it stands.
    virtual bool buildMediaCapability(Packet& packet, const INetStruct& capability);
    virtual bool buildAlarmCommand(Packet& packet, const IAlarmCommand& command);
    virtual bool buildVoiceCommand(Packet& packet, const IVoiceCommand& command);
    virtual bool buildQuery(Packet& packet, LiveQueryType type, const Interval& interval,
                            const BitMask32& mask);
    virtual bool buildMotionZoneCommand(Packet& packet, const IMotionZoneCommand& command);
    virtual bool buildPrivacyZoneCommand(Packet& packet, const IPrivacyZoneCommand& command);
};
