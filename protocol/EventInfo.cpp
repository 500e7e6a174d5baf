/*
 * Moves event records between objects and the buffer. Each write puts the record's type first,
 * whereas each read starts behind the type, which the caller has to consume. The composite does
 * that for its four parts and relies on their fixed order.
 */
#include "protocol/EventInfo.h"

#include "basekit/ByteBuffer.h"

namespace {
constexpr int32_t kDateTimeSize = 8;
} // namespace

void MaskEventInfo::read(ByteBuffer& buffer) {
    _count = buffer.get();
    buffer.getBytes(_further, 3);
    _activeMask = static_cast<uint32_t>(buffer.getInt());
    // With fewer bytes left, the time is neither consumed nor changed.
    if (buffer.remaining() >= kTimeNeeds) {
        _time = buffer.getDateTime();
    }
}

void MaskEventInfo::write(ByteBuffer& buffer) const {
    writeType(buffer);
    buffer.put(_count);
    buffer.putBytes(_further, 3);
    buffer.putInt(static_cast<int32_t>(_activeMask));
    buffer.putDateTime(_time);
}

void SystemEventInfo::read(ByteBuffer& buffer) {
    for (bool& flag : _flags) {
        flag = buffer.getBool();
    }
    if (buffer.remaining() >= kDateTimeSize) {
        _time = buffer.getDateTime();
        // The remaining check comes first, so a record ending right after the time gives false
        // instead of an exception.
        _trailingFlag = buffer.remaining() > 0 && buffer.getBool();
    }
}

void SystemEventInfo::write(ByteBuffer& buffer) const {
    writeType(buffer);
    for (bool flag : _flags) {
        buffer.putBool(flag);
    }
    buffer.putDateTime(_time);
    buffer.putBool(_trailingFlag);
}

void EventInfo::read(ByteBuffer& buffer) {
    // The casts give the list one common element type; the order must match that in write.
    for (INetEventInfo* part :
         {static_cast<INetEventInfo*>(&_motion), static_cast<INetEventInfo*>(&_sensor),
          static_cast<INetEventInfo*>(&_textIn), static_cast<INetEventInfo*>(&_system)}) {
        buffer.get(); // the part's type byte, not checked
        part->read(buffer);
    }
}

void EventInfo::write(ByteBuffer& buffer) const {
    writeType(buffer);
    _motion.write(buffer);
    _sensor.write(buffer);
    _textIn.write(buffer);
    _system.write(buffer);
}
