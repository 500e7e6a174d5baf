/*
 * Reads and writes the signage import option as nested records: the option holds the limits and a
 * type list, and the list holds the accepted types. Each level passes the same buffer down, so the
 * field order in a read must match that in its write. The size methods add up the same fields
 * without writing them, and have to change together with write.
 */
#include "protocol/DigitalSignageImportOption.h"

#include <cstring>

#include "basekit/ByteBuffer.h"
#include "protocol/WireText.h"

DigitalSignageImportType::DigitalSignageImportType(const char* mediaType, uint64_t maxFileSize,
                                                   const char* second)
    : _maxFileSize(maxFileSize) {
    copyBoundedText(_mediaType, kTextSize, mediaType);
    copyBoundedText(_second, kTextSize, second);
}

void DigitalSignageImportType::read(ByteBuffer& buffer) {
    buffer.getStringInto(_mediaType, kTextSize);
    _maxFileSize = static_cast<uint64_t>(buffer.getLong());
    buffer.getStringInto(_second, kTextSize);
}

void DigitalSignageImportType::write(ByteBuffer& buffer) const {
    buffer.putString(_mediaType);
    buffer.putLong(static_cast<int64_t>(_maxFileSize));
    buffer.putString(_second);
}

// The fixed 14 bytes are 8 for the file size and 3 for each text beyond its characters.
// "image/jpeg" with a second text of 3 characters gives 14 + 10 + 3 = 27.
int32_t DigitalSignageImportType::size() const {
    return 14 + static_cast<int32_t>(std::strlen(_mediaType) + std::strlen(_second));
}

void DigitalSignageImportTypeList::read(ByteBuffer& buffer) {
    _types.clear();
    // The count is taken as signed, so a byte of 0xFF becomes -1 and the loop does not run.
    const int32_t count = static_cast<int8_t>(buffer.get());
    for (int32_t i = 0; i < count; ++i) {
        DigitalSignageImportType type;
        type.read(buffer);
        // The result of add is ignored on purpose of position: with a count of 7, all 7 types are
        // consumed and the first 5 stay, which leaves the buffer at the end of the list.
        add(type);
    }
}

void DigitalSignageImportTypeList::write(ByteBuffer& buffer) const {
    buffer.put(static_cast<uint8_t>(_types.size()));
    for (const DigitalSignageImportType& type : _types) {
        type.write(buffer);
    }
}

int32_t DigitalSignageImportTypeList::size() const {
    int32_t total = 1;
    for (const DigitalSignageImportType& type : _types) {
        total += type.size();
    }
    return total;
}

bool DigitalSignageImportTypeList::add(const DigitalSignageImportType& type) {
    if (static_cast<int32_t>(_types.size()) >= kCapacity) {
        return false;
    }
    _types.push_back(type);
    return true;
}

void DigitalSignageImportOption::read(ByteBuffer& buffer) {
    _format = static_cast<uint16_t>(buffer.getShort());
    _sizeLimit = static_cast<uint64_t>(buffer.getLong());
    _maxWidth = static_cast<uint32_t>(buffer.getInt());
    _maxHeight = static_cast<uint32_t>(buffer.getInt());
    _types.read(buffer);
}

void DigitalSignageImportOption::write(ByteBuffer& buffer) const {
    buffer.putShort(static_cast<int16_t>(_format));
    buffer.putLong(static_cast<int64_t>(_sizeLimit));
    buffer.putInt(static_cast<int32_t>(_maxWidth));
    buffer.putInt(static_cast<int32_t>(_maxHeight));
    _types.write(buffer);
}

// Leaves the format and the accepted types as they are.
void DigitalSignageImportOption::setLimits(uint64_t sizeLimit, uint32_t maxWidth, uint32_t maxHeight) {
    _sizeLimit = sizeLimit;
    _maxWidth = maxWidth;
    _maxHeight = maxHeight;
}
