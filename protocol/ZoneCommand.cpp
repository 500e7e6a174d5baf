#include "protocol/ZoneCommand.h"

#include "basekit/BufferException.h"
#include "basekit/ByteBuffer.h"

void MotionZoneInfoCommand::read(ByteBuffer& buffer) {
    _camera = buffer.get();
    buffer.getBytes(_further, 3);
    _width = static_cast<uint16_t>(buffer.getShort());
    _height = static_cast<uint16_t>(buffer.getShort());
    const auto columns = static_cast<uint16_t>(buffer.getShort());
    const auto rows = static_cast<uint16_t>(buffer.getShort());
    const int64_t blocks = int64_t{columns} * rows;
    if (blocks > kGridCapacity || !_grid) {
        throw BufferException("BufferException", __FILE__, __LINE__, __PRETTY_FUNCTION__, 0, blocks,
                              _grid ? kGridCapacity : 0);
    }
    buffer.getBytes(_grid, static_cast<int32_t>(blocks));
    _columns = columns;
    _rows = rows;
}

void MotionZoneInfoCommand::write(ByteBuffer& buffer) const {
    writeType(buffer);
    buffer.put(_camera);
    buffer.putBytes(_further, 3);
    buffer.putShort(static_cast<int16_t>(_width));
    buffer.putShort(static_cast<int16_t>(_height));
    buffer.putShort(static_cast<int16_t>(_columns));
    buffer.putShort(static_cast<int16_t>(_rows));
    if (_grid) {
        buffer.putBytes(_grid, _columns * _rows);
    }
}

void PrivacyZoneInfoCommand::read(ByteBuffer& buffer) {
    _camera = buffer.get();
    buffer.getBytes(_further, 3);
    _width = static_cast<uint16_t>(buffer.getShort());
    _height = static_cast<uint16_t>(buffer.getShort());
    const int32_t count = buffer.get();
    for (int32_t zone = 0; zone < count; ++zone) {
        for (auto& coordinates : _coordinates) {
            coordinates[zone] = static_cast<uint16_t>(buffer.getShort());
        }
    }
    _count = count;
}

void PrivacyZoneInfoCommand::write(ByteBuffer& buffer) const {
    writeType(buffer);
    buffer.put(_camera);
    buffer.putBytes(_further, 3);
    buffer.putShort(static_cast<int16_t>(_width));
    buffer.putShort(static_cast<int16_t>(_height));
    buffer.put(static_cast<uint8_t>(_count));
    for (int32_t zone = 0; zone < _count; ++zone) {
        for (const auto& coordinates : _coordinates) {
            buffer.putShort(static_cast<int16_t>(coordinates[zone]));
        }
    }
}
