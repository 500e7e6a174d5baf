/*
 * Reads and writes the sync options that consist of lists or texts. The lists put a count in
 * front, and the reading loops trust that count to find the end of the option. Each size has to
 * agree with the bytes its write produces.
 */
#include "protocol/ListOptions.h"

#include "basekit/ByteBuffer.h"
#include "protocol/WireText.h"

void LiveQueryOption::read(ByteBuffer& buffer) {
    const auto count = static_cast<uint32_t>(buffer.getInt());
    for (uint32_t i = 0; i < count; ++i) {
        // The set drops duplicates and sorts: a count of 3 with 5, 5, 2 leaves {2, 5}, which write
        // sends as the count 2, then 2 and 5.
        _types.insert(static_cast<uint32_t>(buffer.getInt()));
    }
}

void LiveQueryOption::write(ByteBuffer& buffer) const {
    buffer.putInt(static_cast<int32_t>(_types.size()));
    for (uint32_t type : _types) {
        buffer.putInt(static_cast<int32_t>(type));
    }
}

void ProductVersion::read(ByteBuffer& buffer) {
    _first = wiretext::read(buffer);
    _second = wiretext::read(buffer);
}

void ProductVersion::write(ByteBuffer& buffer) const {
    wiretext::write(buffer, _first);
    wiretext::write(buffer, _second);
}

int32_t ProductVersion::size() const {
    return wiretext::size(_first) + wiretext::size(_second);
}

void ProductVersion::set(const std::string& first, const std::string& second) {
    _first = first;
    _second = second;
}

void HddSmartInfoOption::read(ByteBuffer& buffer) {
    _entries.clear();
    const int32_t count = static_cast<int8_t>(buffer.get());
    for (int32_t i = 0; i < count; ++i) {
        // The text is read before add can refuse it, so entries beyond the eighth still advance
        // the buffer.
        add(wiretext::read(buffer));
    }
}

void HddSmartInfoOption::write(ByteBuffer& buffer) const {
    buffer.put(static_cast<uint8_t>(_entries.size()));
    for (const std::string& entry : _entries) {
        wiretext::write(buffer, entry);
    }
}

int32_t HddSmartInfoOption::size() const {
    int32_t total = 1;
    for (const std::string& entry : _entries) {
        total += wiretext::size(entry);
    }
    return total;
}

bool HddSmartInfoOption::add(const std::string& entry) {
    if (static_cast<int32_t>(_entries.size()) >= kCapacity) {
        return false;
    }
    _entries.push_back(entry);
    return true;
}

void RequestOptionList::read(ByteBuffer& buffer) {
    _codes.clear();
    // Unlike the count of HddSmartInfoOption, this one is unsigned, so up to 255 codes are read.
    // They are kept as raw bytes, in order and with duplicates.
    const uint8_t count = buffer.get();
    for (uint8_t i = 0; i < count; ++i) {
        _codes.push_back(buffer.get());
    }
}

void RequestOptionList::write(ByteBuffer& buffer) const {
    buffer.put(static_cast<uint8_t>(_codes.size()));
    for (uint8_t code : _codes) {
        buffer.put(code);
    }
}
