#pragma once

#include <cstdint>

#include "protocol/TypedRecord.h"

// Record types of the alarm family (packet 0x107).
enum AlarmCommandType : int32_t { ALARM_COMMAND = 1, ALARM_LIST_COMMAND = 2 };

class IAlarmCommand : public TypedRecord {
protected:
    using TypedRecord::TypedRecord;
};

// One alarm output: its number, whether it is (or is to be switched) on, two carried flags and its name.
class AlarmCommand : public IAlarmCommand {
public:
    static constexpr int32_t kNameSize = 32;

    AlarmCommand() : IAlarmCommand(ALARM_COMMAND) {}
    // What the client sends: the other flags false and an all-zero name.
    AlarmCommand(uint8_t output, bool on);

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint8_t output() const { return _output; }
    bool firstFlag() const { return _firstFlag; }
    bool on() const { return _on; }
    bool thirdFlag() const { return _thirdFlag; }
    const char* name() const { return _name; }

private:
    uint8_t _output = 0;
    bool _firstFlag = false;
    bool _on = false;
    bool _thirdFlag = false;
    char _name[kNameSize + 1] = {};
};

// Every alarm output, each entry behind its own type byte, and one trailing entry that is carried. At most
// 16 entries are kept; further ones are read and dropped.
class AlarmListCommand : public IAlarmCommand {
public:
    static constexpr int32_t kCapacity = 16;

    AlarmListCommand() : IAlarmCommand(ALARM_LIST_COMMAND) {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    int32_t count() const { return _count; }
    const AlarmCommand& alarm(int32_t index) const { return _alarms[index]; }
    const AlarmCommand& trailing() const { return _trailing; }

private:
    int32_t _count = 0;
    AlarmCommand _alarms[kCapacity];
    AlarmCommand _trailing;
};
