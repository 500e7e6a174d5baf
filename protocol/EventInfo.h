#pragma once

#include <cstdint>

#include "basekit/DateTime.h"
#include "protocol/TypedRecord.h"

// Record types of the event family (packet 0x106); 6 and 7 carry no record the client reads.
enum EventInfoType : int32_t {
    EVENT_INFO = 1,
    MOTION_EVENT_INFO = 2,
    SENSOR_EVENT_INFO = 3,
    TEXT_IN_EVENT_INFO = 4,
    SYSTEM_EVENT_INFO = 5,
    MOTION_STAY_EVENT_INFO = 8,
    SABOTAGE_EVENT_INFO = 9,
};

class INetEventInfo : public TypedRecord {
protected:
    using TypedRecord::TypedRecord;
};

// The body of the motion, sensor, text-in, motion-stay and sabotage records: the count of inputs, three
// carried bytes, the mask of the inputs in the event state and the event time. The time is read only when
// at least 44 bytes remain behind the mask (the rest of the long composite record); otherwise the record
// keeps the local time it was made with.
class MaskEventInfo : public INetEventInfo {
public:
    static constexpr int32_t kTimeNeeds = 44;

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint8_t count() const { return _count; }
    const uint8_t* further() const { return _further; }
    uint32_t activeMask() const { return _activeMask; }
    const DateTime& time() const { return _time; }
    void setTime(const DateTime& time) { _time = time; }

protected:
    explicit MaskEventInfo(int32_t type) : INetEventInfo(type), _time(DateTime::now()) {}

private:
    uint8_t _count = 0;
    uint8_t _further[3] = {};
    uint32_t _activeMask = 0;
    DateTime _time;
};

class MotionEventInfo : public MaskEventInfo {
public:
    MotionEventInfo() : MaskEventInfo(MOTION_EVENT_INFO) {}
};

class SensorEventInfo : public MaskEventInfo {
public:
    SensorEventInfo() : MaskEventInfo(SENSOR_EVENT_INFO) {}
};

class TextInEventInfo : public MaskEventInfo {
public:
    TextInEventInfo() : MaskEventInfo(TEXT_IN_EVENT_INFO) {}
};

class MotionStayEventInfo : public MaskEventInfo {
public:
    MotionStayEventInfo() : MaskEventInfo(MOTION_STAY_EVENT_INFO) {}
};

class SabotageEventInfo : public MaskEventInfo {
public:
    SabotageEventInfo() : MaskEventInfo(SABOTAGE_EVENT_INFO) {}
};

// Eight system flags; then, when at least 8 bytes remain, the event time and a trailing flag (false when
// no byte is left for it).
class SystemEventInfo : public INetEventInfo {
public:
    static constexpr int32_t kFlagCount = 8;

    SystemEventInfo() : INetEventInfo(SYSTEM_EVENT_INFO), _time(DateTime::now()) {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    // Flag 0 is the first flag, 1 to 7 the seven after it.
    bool flag(int32_t index) const { return _flags[index]; }
    bool trailingFlag() const { return _trailingFlag; }
    void setTrailingFlag(bool on) { _trailingFlag = on; }
    const DateTime& time() const { return _time; }
    void setTime(const DateTime& time) { _time = time; }

private:
    bool _flags[kFlagCount] = {};
    DateTime _time;
    bool _trailingFlag = false;
};

// The composite: a motion, a sensor, a text-in and a system part, each behind its own type byte. The
// motion-stay and sabotage parts are never read or written.
class EventInfo : public INetEventInfo {
public:
    EventInfo() : INetEventInfo(EVENT_INFO) {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    MotionEventInfo& motion() { return _motion; }
    SensorEventInfo& sensor() { return _sensor; }
    TextInEventInfo& textIn() { return _textIn; }
    SystemEventInfo& system() { return _system; }
    const MotionEventInfo& motion() const { return _motion; }
    const SensorEventInfo& sensor() const { return _sensor; }
    const TextInEventInfo& textIn() const { return _textIn; }
    const SystemEventInfo& system() const { return _system; }
    const MotionStayEventInfo& motionStay() const { return _motionStay; }
    const SabotageEventInfo& sabotage() const { return _sabotage; }

private:
    MotionEventInfo _motion;
    SensorEventInfo _sensor;
    TextInEventInfo _textIn;
    SystemEventInfo _system;
    MotionStayEventInfo _motionStay;
    SabotageEventInfo _sabotage;
};
