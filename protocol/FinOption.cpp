/*
 * Carries the three values of the FIN body in a fixed order. The 16-bit value passes through a
 * signed short without losing bits: 65535 travels as -1 and reads back as 65535.
 */
#include "protocol/FinOption.h"

#include "basekit/ByteBuffer.h"
#include "protocol/WireText.h"

FinOption::FinOption(uint8_t first, const char* text, uint16_t value) : _first(first), _value(value) {
    copyBoundedText(_text, kTextSize, text);
}

void FinOption::read(ByteBuffer& buffer) {
    _first = buffer.get();
    buffer.getStringInto(_text, kTextSize);
    _value = static_cast<uint16_t>(buffer.getShort());
}

void FinOption::write(ByteBuffer& buffer) const {
    buffer.put(_first);
    buffer.putString(_text);
    buffer.putShort(static_cast<int16_t>(_value));
}
