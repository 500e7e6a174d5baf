/*
 * Converts the edition record to and from its wire form: a 32-bit code, then the name as a
 * length-prefixed text. Any name given to the constructor is cut to fit the fixed field.
 */
#include "protocol/RemoteOemInfo.h"

#include <cstring>

#include "basekit/ByteBuffer.h"
#include "protocol/WireText.h"

RemoteOemInfo::RemoteOemInfo() : RemoteOemInfo(0, "Unknown") {}

RemoteOemInfo::RemoteOemInfo(uint32_t code, const char* name) : _code(code) {
    copyBoundedText(_name, kNameSize, name);
}

void RemoteOemInfo::read(ByteBuffer& buffer) {
    _code = static_cast<uint32_t>(buffer.getInt());
    buffer.getStringInto(_name, kNameSize);
}

void RemoteOemInfo::write(ByteBuffer& buffer) const {
    buffer.putInt(static_cast<int32_t>(_code));
    buffer.putString(_name);
}

// 4 bytes of code, 2 of text length and 1 terminator make 7; the default name "Unknown" gives 7 +
// 7 = 14. It must match what write produces.
int32_t RemoteOemInfo::size() const {
    return 7 + static_cast<int32_t>(std::strlen(_name));
}
