/*
 * Encodes and decodes the motion and privacy zone records: queries, updates and the answers with
 * the current zones. The writes start with the type byte, and the matching reads begin just after
 * it. Motion zones travel as a grid of one byte per block behind its dimensions, privacy zones as
 * a count followed by four 16-bit values per zone. The reads store the dimensions or the count
 * last, once the data they describe has arrived.
 */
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
    // Multiplied in 64 bits, because two 16-bit factors can give 65535 x 65535 = 4294836225, which
    // does not fit in an int32_t and could otherwise slip past the limit.
    const int64_t blocks = int64_t{columns} * rows;
    // Without a destination buffer even an empty grid is refused, and the exception then carries a
    // capacity of 0.
    if (blocks > kGridCapacity || !_grid) {
        throw BufferException("BufferException", __FILE__, __LINE__, __PRETTY_FUNCTION__, 0, blocks,
                              _grid ? kGridCapacity : 0);
    }
    buffer.getBytes(_grid, static_cast<int32_t>(blocks));
    // Stored only after the bytes have been copied, so a refused grid leaves the former dimensions
    // in place. The camera and picture size have been overwritten by then.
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
    // Without a grid the columns and rows are still 0, since only a successful read sets them, so
    // the record stays consistent with no bytes after them.
    if (_grid) {
        buffer.putBytes(_grid, _columns * _rows);
    }
}

void PrivacyZoneInfoCommand::read(ByteBuffer& buffer) {
    _camera = buffer.get();
    buffer.getBytes(_further, 3);
    _width = static_cast<uint16_t>(buffer.getShort());
    _height = static_cast<uint16_t>(buffer.getShort());
    // The count is a single byte, so it is at most 255 and the highest index is 254, within the
    // 256 slots of each coordinate array.
    const int32_t count = buffer.get();
    for (int32_t zone = 0; zone < count; ++zone) {
        // The wire holds the four values of one zone together, while the record keeps one array
        // per coordinate. With two zones, the fifth value read is coordinate 0 of zone 1.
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

void PrivacyZoneQueryCommand::read(ByteBuffer& buffer) {
    _camera = buffer.get();
    // Any byte other than zero counts as set, but write sends 0xFF for it, so a received 0x01 goes
    // out again as 0xFF.
    _flag = buffer.get() != 0;
}

void PrivacyZoneQueryCommand::write(ByteBuffer& buffer) const {
    writeType(buffer);
    buffer.put(_camera);
    buffer.put(_flag ? 0xFF : 0x00);
}

void MotionZoneQueryCommand::read(ByteBuffer& buffer) {
    _camera = buffer.get();
    _flag = buffer.get() != 0;
    // Kept as received so that write can send them back unchanged; a query built by the
    // constructor sends two zeros.
    buffer.getBytes(_further, 2);
}

void MotionZoneQueryCommand::write(ByteBuffer& buffer) const {
    writeType(buffer);
    buffer.put(_camera);
    buffer.put(_flag ? 0xFF : 0x00);
    buffer.putBytes(_further, 2);
}

bool PrivacyZoneUpdateCommand::add(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
    // Stops at 255 zones although the arrays have 256 slots, because write sends the count in one
    // byte and 256 would become 0.
    if (_count >= kCapacity - 1) {
        return false;
    }
    // The array index is the position on the wire, so this order must match what the receiver
    // expects of coordinates 0 to 3.
    _coordinates[0][_count] = x;
    _coordinates[1][_count] = y;
    _coordinates[2][_count] = width;
    _coordinates[3][_count] = height;
    ++_count;
    return true;
}

void PrivacyZoneUpdateCommand::read(ByteBuffer& buffer) {
    _camera = buffer.get();
    const int32_t count = buffer.get();
    for (int32_t zone = 0; zone < count; ++zone) {
        for (auto& coordinates : _coordinates) {
            coordinates[zone] = static_cast<uint16_t>(buffer.getShort());
        }
    }
    // Replaces the former count, so zones added or read earlier are dropped, not extended. Slots
    // past the new count keep old values, and write does not send them.
    _count = count;
}

void PrivacyZoneUpdateCommand::write(ByteBuffer& buffer) const {
    writeType(buffer);
    buffer.put(_camera);
    buffer.put(static_cast<uint8_t>(_count));
    for (int32_t zone = 0; zone < _count; ++zone) {
        for (const auto& coordinates : _coordinates) {
            buffer.putShort(static_cast<int16_t>(coordinates[zone]));
        }
    }
}

void MotionZoneUpdateCommand::read(ByteBuffer& buffer) {
    _camera = buffer.get();
    buffer.getBytes(_further, 3);
    _first = static_cast<uint16_t>(buffer.getShort());
    _second = static_cast<uint16_t>(buffer.getShort());
    const auto columns = static_cast<uint16_t>(buffer.getShort());
    const auto rows = static_cast<uint16_t>(buffer.getShort());
    const int32_t blocks = columns * rows;
    if (blocks > MotionZoneInfoCommand::kGridCapacity) {
        throw BufferException("BufferException", __FILE__, __LINE__, __PRETTY_FUNCTION__, 0, blocks,
                              MotionZoneInfoCommand::kGridCapacity);
    }
    // Sized to the received grid: 22 columns by 18 rows take 396 bytes. The vector must be resized
    // before getBytes, which writes straight into its storage.
    _readGrid.assign(static_cast<size_t>(blocks), 0);
    buffer.getBytes(_readGrid.data(), blocks);
    _columns = columns;
    _rows = rows;
    // From here grid() and write use the record's own copy instead of a caller's buffer. The
    // pointer is taken after assign, which may move the storage, and a later read replaces the
    // bytes behind it.
    _grid = _readGrid.data();
}

void MotionZoneUpdateCommand::write(ByteBuffer& buffer) const {
    writeType(buffer);
    buffer.put(_camera);
    buffer.putBytes(_further, 3);
    buffer.putShort(static_cast<int16_t>(_first));
    buffer.putShort(static_cast<int16_t>(_second));
    buffer.putShort(static_cast<int16_t>(_columns));
    buffer.putShort(static_cast<int16_t>(_rows));
    if (_grid) {
        buffer.putBytes(_grid, _columns * _rows);
    }
}
