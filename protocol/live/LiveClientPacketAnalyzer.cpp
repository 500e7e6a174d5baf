/*
 * Translates between live packets and typed records in both directions. Incoming packets go from
 * analyze to one method per message type, which prepares the body, reads a type or header, fills a
 * matching record and passes it to the facade callback on the same call stack. Records are locals
 * of these methods, so a callback must not keep a reference to one. Outgoing requests are written
 * between begin and end by the build methods. A body that is too short costs only that packet: it
 * is reported on the debug output and no callback runs.
 */
#include "protocol/live/LiveClientPacketAnalyzer.h"

#include <memory>
#include <vector>

#include "basekit/BitMask32.h"
#include "basekit/BufferException.h"
#include "basekit/DebugOutput.h"
#include "codec/MediaFrame.h"
#include "codec/MediaFrameWire.h"
#include "protocol/AlarmCommand.h"
#include "protocol/CameraInfo.h"
#include "protocol/EventInfo.h"
#include "protocol/Packet.h"
#include "protocol/PtzCommand.h"
#include "protocol/VoiceCommand.h"
#include "protocol/ZoneCommand.h"
#include "protocol/live/LiveClientFacade.h"
#include "protocol/live/LivePacketType.h"

namespace {
// The record type byte, accepted only within 1 to last (0 otherwise).
int32_t readRecordType(Packet& packet, int32_t last) {
    // The read itself can throw on an empty body, so callers wrap this in readRecord. With last =
    // 2, bytes 1 and 2 pass, while 0 and 3 both give 0.
    const int32_t type = packet.get();
    return type >= 1 && type <= last ? type : 0;
}

void reportDropped(int32_t handle, Packet& packet, const char* why) {
    debugPrint("handle[%d] live packet 0x%x dropped: %s\n", handle, packet.type(), why);
}

// Reads the packet's record with read; false, with a debug line, when it does not fit the body.
template <typename Read> bool readRecord(int32_t handle, Packet& packet, Read read) {
    // Only BufferException is turned into false; any other exception leaves the analyzer. After
    // false the target may be partly filled, so callers must not pass it on.
    try {
        read();
        return true;
    } catch (const BufferException& exception) {
        reportDropped(handle, packet, exception.getMessage());
        return false;
    }
}

template <typename Record> bool readInto(int32_t handle, Packet& packet, Record& record) {
    return readRecord(handle, packet, [&] { record.readFrom(packet); });
}

// The record writes its own fields, so this adds only the packet type and the framing. The answer
// is true in every case; a failure could leave only as an exception.
bool writeRecord(Packet& packet, uint16_t type, const INetStruct& record) {
    packet.begin(type);
    record.writeTo(packet);
    packet.end(true);
    return true;
}

bool writeMask(Packet& packet, uint16_t type, const BitMask32& mask) {
    packet.begin(type);
    packet.putBitMask32(mask);
    packet.end(true);
    return true;
}

// Highest type byte accepted for each message. A bound may be wider than the switch that follows:
// events accept 1 to 9 but only seven types have a record class, and the rest end in the default
// branch. A new record type needs both a bound that covers it and a case.
constexpr int32_t kCameraInfoTypes = 7;
constexpr int32_t kEventTypes = 9;
constexpr int32_t kPtzTypes = 5;
constexpr int32_t kAlarmTypes = 2;
constexpr int32_t kVoiceTypes = 5;
constexpr int32_t kZoneTypes = 3;
} // namespace

// The live branches answer true even when they drop the packet, so a malformed or unknown record
// still counts as handled. Only analyzeCommon can give another answer; it gets the packet types
// without a case here, and every packet when the facade is not a live one.
bool LiveClientPacketAnalyzer::analyze(int32_t handle, Packet& packet, ISessionFacade& facade) {
    auto* live = dynamic_cast<LiveClientFacade*>(&facade);
    if (!live) {
        return analyzeCommon(handle, packet, facade);
    }
    switch (packet.type()) {
    case LIVE_MESSAGE_MEDIA:
        return analyzeMediaFrame(handle, packet, *live);
    case LIVE_MESSAGE_CAMERA_INFO:
        return analyzeCameraInfo(handle, packet, *live);
    case LIVE_MESSAGE_PTZ:
        return analyzePtz(handle, packet, *live);
    case LIVE_MESSAGE_EVENT:
        return analyzeEventInfo(handle, packet, *live);
    case LIVE_MESSAGE_ALARM:
        return analyzeAlarm(handle, packet, *live);
    case LIVE_MESSAGE_VOICE:
        return analyzeVoice(handle, packet, *live);
    case LIVE_MESSAGE_QUERY_RESULT:
        return analyzeQueryResult(handle, packet, *live);
    case LIVE_MESSAGE_MOTION_ZONE:
        return analyzeMotionZone(handle, packet, *live);
    case LIVE_MESSAGE_PRIVACY_ZONE:
        return analyzePrivacyZone(handle, packet, *live);
    default:
        return analyzeCommon(handle, packet, facade);
    }
}

bool LiveClientPacketAnalyzer::analyzeMediaFrame(int32_t handle, Packet& packet, LiveClientFacade& facade) {
    packet.prepareBody();
    MediaFrame frame;
    const bool read = readRecord(handle, packet, [&] { readWireMediaHeader(packet, frame); });
    if (!read) {
        return true;
    }
    // Summed in 64 bits because both sizes come from the packet. In 32 bits a payload of
    // 4294967280 plus an extension of 32 would wrap to 16 and pass the check against a small body.
    const uint64_t dataSize = static_cast<uint64_t>(frame.payloadSize()) + frame.extensionLength();
    if (dataSize > static_cast<uint64_t>(packet.remaining())) {
        reportDropped(handle, packet, "payload and extension run past the body");
        return true;
    }
    // The frame gets a pointer into the packet's body, right behind the header just read, so this
    // must follow the size check. The pointer is good only as long as the packet is.
    frame.setData(packet.positionPointer());
    facade.mediaFrameReceived(handle, frame);
    return true;
}

// The type byte has to be consumed first: it picks the class, and the record then reads from the
// byte after it.
bool LiveClientPacketAnalyzer::analyzeCameraInfo(int32_t handle, Packet& packet, LiveClientFacade& facade) {
    packet.prepareBody();
    int32_t type = 0;
    if (!readRecord(handle, packet, [&] { type = readRecordType(packet, kCameraInfoTypes); })) {
        return true;
    }
    std::unique_ptr<ICameraInfo> record;
    switch (type) {
    case CAMERA_INFO:
        record = std::make_unique<CameraInfo>();
        break;
    case CAMERA_TITLE_INFO:
        record = std::make_unique<CameraTitleInfo>();
        break;
    case CAMERA_STATUS_INFO:
        record = std::make_unique<CameraStatusInfo>();
        break;
    case CAMERA_COVERT_INFO:
        record = std::make_unique<CameraCovertInfo>();
        break;
    case CAMERA_PTZ_AVAILABLE_INFO:
        record = std::make_unique<CameraPtzAvailableInfo>();
        break;
    case CAMERA_AUDIO_AVAILABLE_INFO:
        record = std::make_unique<CameraAudioAvailableInfo>();
        break;
    case CAMERA_COLOR_INFO:
        record = std::make_unique<CameraColorInfo>();
        break;
    // Reached by type 0, which stands for an out-of-range byte. It returns without a debug line,
    // unlike a record that fails to read.
    default:
        return true;
    }
    if (readInto(handle, packet, *record)) {
        facade.cameraInfoReceived(handle, *record);
    }
    return true;
}

// Works like analyzeCameraInfo, with one callback for all event classes; the receiver has to tell
// them apart by the record itself.
bool LiveClientPacketAnalyzer::analyzeEventInfo(int32_t handle, Packet& packet, LiveClientFacade& facade) {
    packet.prepareBody();
    int32_t type = 0;
    if (!readRecord(handle, packet, [&] { type = readRecordType(packet, kEventTypes); })) {
        return true;
    }
    std::unique_ptr<INetEventInfo> record;
    switch (type) {
    case EVENT_INFO:
        record = std::make_unique<EventInfo>();
        break;
    case MOTION_EVENT_INFO:
        record = std::make_unique<MotionEventInfo>();
        break;
    case SENSOR_EVENT_INFO:
        record = std::make_unique<SensorEventInfo>();
        break;
    case TEXT_IN_EVENT_INFO:
        record = std::make_unique<TextInEventInfo>();
        break;
    case SYSTEM_EVENT_INFO:
        record = std::make_unique<SystemEventInfo>();
        break;
    case MOTION_STAY_EVENT_INFO:
        record = std::make_unique<MotionStayEventInfo>();
        break;
    case SABOTAGE_EVENT_INFO:
        record = std::make_unique<SabotageEventInfo>();
        break;
    default:
        return true;
    }
    if (readInto(handle, packet, *record)) {
        facade.eventInfoReceived(handle, *record);
    }
    return true;
}

bool LiveClientPacketAnalyzer::analyzePtz(int32_t handle, Packet& packet, LiveClientFacade& facade) {
    packet.prepareBody();
    int32_t type = 0;
    // The read runs first and a failure short-circuits the comparison. Of the PTZ types within the
    // bound, only the preset list is passed on; the others are ignored without a debug line.
    if (!readRecord(handle, packet, [&] { type = readRecordType(packet, kPtzTypes); }) ||
        type != CAMERA_PTZ_PRESET_LIST_COMMAND) {
        return true;
    }
    CameraPtzPresetListCommand record;
    if (readInto(handle, packet, record)) {
        facade.ptzPresetListReceived(handle, record);
    }
    return true;
}

bool LiveClientPacketAnalyzer::analyzeAlarm(int32_t handle, Packet& packet, LiveClientFacade& facade) {
    packet.prepareBody();
    int32_t type = 0;
    if (!readRecord(handle, packet, [&] { type = readRecordType(packet, kAlarmTypes); })) {
        return true;
    }
    // A single alarm and an alarm list share one callback through their common base, so
    // alarmReceived must be ready for either.
    std::unique_ptr<IAlarmCommand> record;
    switch (type) {
    case ALARM_COMMAND:
        record = std::make_unique<AlarmCommand>();
        break;
    case ALARM_LIST_COMMAND:
        record = std::make_unique<AlarmListCommand>();
        break;
    default:
        return true;
    }
    if (readInto(handle, packet, *record)) {
        facade.alarmReceived(handle, *record);
    }
    return true;
}

bool LiveClientPacketAnalyzer::analyzeVoice(int32_t handle, Packet& packet, LiveClientFacade& facade) {
    packet.prepareBody();
    int32_t type = 0;
    if (!readRecord(handle, packet, [&] { type = readRecordType(packet, kVoiceTypes); })) {
        return true;
    }
    // Only these two voice records have a callback. The other accepted types, such as the
    // initiation and finish commands that the facade sends, are ignored when received.
    if (type == VOICE_READY_COMMAND) {
        VoiceReadyCommand record;
        if (readInto(handle, packet, record)) {
            facade.voiceReady(handle, record);
        }
    } else if (type == VOICE_STOPPED_COMMAND) {
        VoiceStoppedCommand record;
        if (readInto(handle, packet, record)) {
            facade.voiceStopped(handle, record);
        }
    }
    return true;
}

bool LiveClientPacketAnalyzer::analyzeQueryResult(int32_t handle, Packet& packet, LiveClientFacade& facade) {
    packet.prepareBody();
    uint32_t errorCode = 0;
    uint32_t queryType = 0;
    // Both numbers precede every result body, error code first. They are read under one guard, so
    // a body that ends after the first is dropped as a whole.
    if (!readRecord(handle, packet, [&] {
            errorCode = static_cast<uint32_t>(packet.getInt());
            queryType = static_cast<uint32_t>(packet.getInt());
        })) {
        return true;
    }
    // Tested before the query type, so a failure reaches queryFailed even when its type has no
    // case below. The type is handed to the result because it has already been consumed from the
    // packet.
    if (errorCode != 0) {
        ErrorLiveQueryResult result(errorCode, queryType);
        if (readInto(handle, packet, result)) {
            facade.queryFailed(handle, result);
        }
        return true;
    }
    switch (queryType) {
    case LIVE_QUERY_EVENT_LIST: {
        EventListLiveQueryResult result;
        if (readInto(handle, packet, result)) {
            facade.eventListReceived(handle, result);
        }
        break;
    }
    case LIVE_QUERY_RECORDING_INTERVAL: {
        RecordingIntervalLiveQueryResult result;
        if (readInto(handle, packet, result)) {
            facade.recordingIntervalReceived(handle, result);
        }
        break;
    }
    case LIVE_QUERY_STORAGE_SPACE: {
        StorageSpaceLiveQueryResult result;
        if (readInto(handle, packet, result)) {
            facade.storageSpaceReceived(handle, result);
        }
        break;
    }
    case LIVE_QUERY_TIME_ZONE: {
        TimeZoneLiveQueryResult result;
        if (readInto(handle, packet, result)) {
            facade.timeZoneReceived(handle, result);
        }
        break;
    }
    case LIVE_QUERY_REBOOT_TIME: {
        RebootTimeLiveQueryResult result;
        if (readInto(handle, packet, result)) {
            facade.rebootTimeReceived(handle, result);
        }
        break;
    }
    // Successful results of other types are only logged; the facade hears nothing, so a request of
    // such a type would appear unanswered.
    default:
        debugPrint("Unknown LiveQueryType: %d", static_cast<int32_t>(queryType));
    }
    return true;
}

bool LiveClientPacketAnalyzer::analyzeMotionZone(int32_t handle, Packet& packet, LiveClientFacade& facade) {
    packet.prepareBody();
    int32_t type = 0;
    if (!readRecord(handle, packet, [&] { type = readRecordType(packet, kZoneTypes); }) ||
        type != ZONE_INFO_COMMAND) {
        return true;
    }
    // The record works on this storage through a bare pointer. The grid is declared first so that
    // it is destroyed after the record, and it is freed on return, so motionZoneInfoReceived must
    // copy any cells it wants to keep. Cells that the read does not write stay 0.
    std::vector<uint8_t> grid(MotionZoneInfoCommand::kGridCapacity, 0);
    MotionZoneInfoCommand record(grid.data());
    if (readInto(handle, packet, record)) {
        facade.motionZoneInfoReceived(handle, record);
    }
    return true;
}

bool LiveClientPacketAnalyzer::analyzePrivacyZone(int32_t handle, Packet& packet, LiveClientFacade& facade) {
    packet.prepareBody();
    int32_t type = 0;
    if (!readRecord(handle, packet, [&] { type = readRecordType(packet, kZoneTypes); }) ||
        type != ZONE_INFO_COMMAND) {
        return true;
    }
    // Needs no separate storage, unlike the motion zone record. It is freed on return, so the
    // callback must copy what it keeps.
    auto record = std::make_unique<PrivacyZoneInfoCommand>();
    if (readInto(handle, packet, *record)) {
        facade.privacyZoneInfoReceived(handle, *record);
    }
    return true;
}

// Writes the same packet as buildVideoChannelMask; a change to the video mask format has to reach
// both.
bool LiveClientPacketAnalyzer::buildChannelMask(Packet& packet, const BitMask32& mask) {
    return writeMask(packet, LIVE_MESSAGE_VIDEO_MASK, mask);
}

bool LiveClientPacketAnalyzer::buildAudioChannelMask(Packet& packet, const BitMask32& mask) {
    return writeMask(packet, LIVE_MESSAGE_AUDIO_MASK, mask);
}

bool LiveClientPacketAnalyzer::buildVideoChannelMask(Packet& packet, const BitMask32& mask) {
    return writeMask(packet, LIVE_MESSAGE_VIDEO_MASK, mask);
}

// The PTZ, alarm, voice and two zone messages use one packet type in both directions, so the same
// constant also selects the reading method in analyze.
bool LiveClientPacketAnalyzer::buildPtzCommand(Packet& packet, const ICameraPtzCommand& command) {
    return writeRecord(packet, LIVE_MESSAGE_PTZ, command);
}

bool LiveClientPacketAnalyzer::buildMediaCapability(Packet& packet, const INetStruct& capability) {
    return writeRecord(packet, LIVE_MESSAGE_MEDIA_CAPABILITY, capability);
}

bool LiveClientPacketAnalyzer::buildAlarmCommand(Packet& packet, const IAlarmCommand& command) {
    return writeRecord(packet, LIVE_MESSAGE_ALARM, command);
}

bool LiveClientPacketAnalyzer::buildVoiceCommand(Packet& packet, const IVoiceCommand& command) {
    return writeRecord(packet, LIVE_MESSAGE_VOICE, command);
}

bool LiveClientPacketAnalyzer::buildQuery(Packet& packet, LiveQueryType type, const Interval& interval,
                                          const BitMask32& mask) {
    // The order of type, interval and mask is the wire layout and must not change. Every query
    // carries all three, whatever its type, so callers have to supply an interval and a mask even
    // for a query that may not depend on them.
    packet.begin(LIVE_MESSAGE_QUERY);
    packet.putInt(static_cast<int32_t>(type));
    packet.putInterval(interval);
    packet.putBitMask32(mask);
    packet.end(true);
    return true;
}

bool LiveClientPacketAnalyzer::buildMotionZoneCommand(Packet& packet, const IMotionZoneCommand& command) {
    return writeRecord(packet, LIVE_MESSAGE_MOTION_ZONE, command);
}

bool LiveClientPacketAnalyzer::buildPrivacyZoneCommand(Packet& packet, const IPrivacyZoneCommand& command) {
    return writeRecord(packet, LIVE_MESSAGE_PRIVACY_ZONE, command);
}
