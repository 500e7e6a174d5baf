/*
 * Turns the callbacks of a live client facade into a list of words that a test can compare in
 * order. The base class calls the overrides; each appends its word to calls, and some also copy a
 * value out of the record into a public field. Those fields hold the latest value only, while
 * calls keeps growing. There is no lock, so a test must read the fields on the thread that runs
 * the callbacks or after those have finished.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codec/MediaFrame.h"
#include "protocol/AlarmCommand.h"
#include "protocol/CameraInfo.h"
#include "protocol/EventInfo.h"
#include "protocol/live/LiveClientFacade.h"
#include "protocol/live/LiveClientPacketAnalyzer.h"

// A live facade that writes down the name of every callback and a few values of its record.
class RecordingLiveFacade : public LiveClientFacade {
public:
    explicit RecordingLiveFacade(Dispatcher& dispatcher) : LiveClientFacade(4, dispatcher) {}
    // Closes while the overrides and members still exist. By the time the base destructor runs,
    // the analyzer and the lists are gone and virtual calls no longer reach this class.
    ~RecordingLiveFacade() override { close(); }

    // Hands out the address of a member, so the facade keeps ownership and the caller must not
    // delete it. Repeated calls return the same analyzer.
    ClientPacketAnalyzer* createPacketAnalyzer() override { return &analyzer; }
    void connected(int32_t, void*) override { calls.push_back("connected"); }
    void loggedIn(int32_t, const LoginResult&) override { calls.push_back("loggedIn"); }
    void loginRejected(int32_t, const LoginResult&) override { calls.push_back("loginRejected"); }
    void closed(int32_t, int32_t, void*) override { calls.push_back("closed"); }
    void finReceived(int32_t, const FinOption&) override { calls.push_back("fin"); }
    void unknownPacketReceived(int32_t, Packet& packet) override {
        calls.push_back("unknown");
        unknownType = packet.type();
    }
    void mediaFrameReceived(int32_t, const MediaFrame& frame) override;
    void cameraInfoReceived(int32_t, const ICameraInfo& info) override {
        calls.push_back("cameraInfo");
        recordType = info.recordType();
    }
    void eventInfoReceived(int32_t, const INetEventInfo& info) override {
        calls.push_back("eventInfo");
        recordType = info.recordType();
    }
    void ptzPresetListReceived(int32_t, const CameraPtzPresetListCommand&) override {
        calls.push_back("presetList");
    }
    void alarmReceived(int32_t, const IAlarmCommand& alarm) override {
        calls.push_back("alarm");
        recordType = alarm.recordType();
    }
    void voiceReady(int32_t, const VoiceReadyCommand&) override { calls.push_back("voiceReady"); }
    void voiceStopped(int32_t, const VoiceStoppedCommand&) override { calls.push_back("voiceStopped"); }
    void motionZoneInfoReceived(int32_t, const MotionZoneInfoCommand&) override {
        calls.push_back("motionZone");
    }
    void privacyZoneInfoReceived(int32_t, const PrivacyZoneInfoCommand&) override {
        calls.push_back("privacyZone");
    }
    void eventListReceived(int32_t, const EventListLiveQueryResult& result) override {
        calls.push_back("eventList");
        // Size of this result alone; a second list replaces the number instead of adding to it.
        entries = result.entries().size();
    }
    void recordingIntervalReceived(int32_t, const RecordingIntervalLiveQueryResult&) override {
        calls.push_back("recordingInterval");
    }
    void timeZoneReceived(int32_t, const TimeZoneLiveQueryResult& result) override {
        calls.push_back("timeZone");
        // True when the start rule carries a time other than Time::invalid().
        startRuleValid = !(result.startRule().time == Time::invalid());
    }
    void storageSpaceReceived(int32_t, const StorageSpaceLiveQueryResult&) override {
        calls.push_back("storageSpace");
    }
    void queryFailed(int32_t, const ErrorLiveQueryResult& result) override {
        calls.push_back("queryFailed");
        errorCode = result.errorCode();
    }
    void rebootTimeReceived(int32_t, const RebootTimeLiveQueryResult&) override {
        calls.push_back("rebootTime");
    }

    LiveClientPacketAnalyzer analyzer;
    // In order of arrival, repeats included; nothing in this class empties it.
    std::vector<std::string> calls;
    // Shared by the camera info, event info and alarm callbacks, so the last word in calls among
    // those three tells whose type it is.
    int32_t recordType = 0;
    uint16_t unknownType = 0;
    uint32_t errorCode = 0;
    size_t entries = 0;
    // Starts as true, so false can only come from a timeZone callback whose rule had no valid
    // time.
    bool startRuleValid = true;
    // Of the last media frame.
    MediaFrame frame;
    // Backing store of frame, which points into it. Changing this vector on its own can leave that
    // pointer dangling.
    std::vector<uint8_t> frameData;
};

// Keeps the frame usable after the callback returns by giving it bytes the facade owns. The length
// is dataSize(), whereas RecordingListener copies payloadSize() bytes.
inline void RecordingLiveFacade::mediaFrameReceived(int32_t, const MediaFrame& received) {
    calls.push_back("media");
    frame = received;
    frameData.assign(received.payload(), received.payload() + received.dataSize());
    // Has to follow the assign, which may move the vector's buffer to another address.
    frame.setData(frameData.data());
}
