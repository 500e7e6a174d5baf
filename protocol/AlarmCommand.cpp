/*
 * Serialises one alarm output and the list of them. Both write methods put the type first, while
 * the read methods start after it, so the caller must have consumed the type.
 */
#include "protocol/AlarmCommand.h"

#include <algorithm>

#include "basekit/ByteBuffer.h"
#include "protocol/RawField.h"

AlarmCommand::AlarmCommand(uint8_t output, bool on)
    : IAlarmCommand(ALARM_COMMAND), _output(output), _on(on) {}

void AlarmCommand::read(ByteBuffer& buffer) {
    _output = buffer.get();
    _firstFlag = buffer.getBool();
    _on = buffer.getBool();
    _thirdFlag = buffer.getBool();
    rawfield::read(buffer, _name, kNameSize);
}

void AlarmCommand::write(ByteBuffer& buffer) const {
    writeType(buffer);
    buffer.put(_output);
    buffer.putBool(_firstFlag);
    buffer.putBool(_on);
    buffer.putBool(_thirdFlag);
    rawfield::write(buffer, _name, kNameSize);
}

void AlarmListCommand::read(ByteBuffer& buffer) {
    const int32_t count = buffer.get();
    AlarmCommand dropped;
    // Runs over the sent count, not the capacity: with 20 entries, 16 are stored and 4 overwrite
    // the scratch entry, which leaves the buffer at the trailing entry's type byte.
    for (int32_t i = 0; i < count; ++i) {
        buffer.get(); // the entry's type byte, not checked
        (i < kCapacity ? _alarms[i] : dropped).read(buffer);
    }
    _count = std::min(count, kCapacity);
    buffer.get();
    _trailing.read(buffer);
}

void AlarmListCommand::write(ByteBuffer& buffer) const {
    writeType(buffer);
    buffer.put(static_cast<uint8_t>(_count));
    for (int32_t i = 0; i < _count; ++i) {
        _alarms[i].write(buffer);
    }
    _trailing.write(buffer);
}
