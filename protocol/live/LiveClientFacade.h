#pragma once

#include <cstdint>

#include "protocol/facade/ClientFacade.h"
#include "protocol/live/LiveQueryResult.h"

class CameraPtzPresetListCommand;
class IAlarmCommand;
class ICameraInfo;
class ICameraPtzCommand;
class IMotionZoneCommand;
class INetEventInfo;
class IPrivacyZoneCommand;
class IVoiceCommand;
class LiveClientPacketAnalyzer;
class MediaFrame;
class MotionZoneInfoCommand;
class PrivacyZoneInfoCommand;
class VoiceReadyCommand;
class VoiceStoppedCommand;

// The facade of live sessions: it accepts recorders that offer the live service, sends the live requests
// and receives every live packet as a callback, on the dispatcher's worker thread, with the record lent
// for the call. Requests throw InvalidSessionHandleException, UnsupportedPacketException or
// SendQueueOverflowException and leave the facade usable.
class LiveClientFacade : public ClientFacade {
public:
    using ClientFacade::ClientFacade;

    bool checkProfile(const IProfileList& profiles) override;
    bool checkProduct(const ProductInfo& product) override;
    bool checkOem(const RemoteOemInfo& oem) override;

    virtual void mediaFrameReceived(int32_t handle, const MediaFrame& frame) = 0;
    virtual void cameraInfoReceived(int32_t handle, const ICameraInfo& info) = 0;
    virtual void eventInfoReceived(int32_t handle, const INetEventInfo& info) = 0;
    virtual void ptzPresetListReceived(int32_t handle, const CameraPtzPresetListCommand& list) = 0;
    virtual void alarmReceived(int32_t handle, const IAlarmCommand& alarm) = 0;
    virtual void voiceReady(int32_t handle, const VoiceReadyCommand& ready) = 0;
    virtual void voiceStopped(int32_t handle, const VoiceStoppedCommand& stopped) = 0;
    virtual void motionZoneInfoReceived(int32_t handle, const MotionZoneInfoCommand& zone);
    virtual void privacyZoneInfoReceived(int32_t handle, const PrivacyZoneInfoCommand& zone);
    virtual void eventListReceived(int32_t handle, const EventListLiveQueryResult& result);
    virtual void recordingIntervalReceived(int32_t handle, const RecordingIntervalLiveQueryResult& result);
    virtual void timeZoneReceived(int32_t handle, const TimeZoneLiveQueryResult& result);
    virtual void storageSpaceReceived(int32_t handle, const StorageSpaceLiveQueryResult& result);
    virtual void queryFailed(int32_t handle, const ErrorLiveQueryResult& result);
    virtual void rebootTimeReceived(int32_t handle, const RebootTimeLiveQueryResult& result);

    void sendAudioChannelMask(int32_t handle, const BitMask32& mask);
    void sendVideoChannelMask(int32_t handle, const BitMask32& mask);
    void sendPtzCommand(int32_t handle, const ICameraPtzCommand& command);
    void sendMediaCapability(int32_t handle, const INetStruct& capability);
    void sendAlarmCommand(int32_t handle, const IAlarmCommand& command);
    // Voice initiation and finish go on the urgent lane, everything else on the normal one.
    void sendVoiceCommand(int32_t handle, const IVoiceCommand& command);
    void sendQuery(int32_t handle, LiveQueryType type, const Interval& interval, const BitMask32& mask);
    void sendMotionZoneCommand(int32_t handle, const IMotionZoneCommand& command);
    void sendPrivacyZoneCommand(int32_t handle, const IPrivacyZoneCommand& command);

private:
    // The analyzer of the handle's session, which builds the live requests.
    LiveClientPacketAnalyzer& liveAnalyzer();
};
