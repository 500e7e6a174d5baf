/*
 * Fills and serialises the setup records that have a fixed layout on the wire. The fields are
 * written one by one in wire order, so the layout does not depend on how the structs lie in
 * memory, and a change to an order or a size here changes the protocol.
 */
#include "protocol/setup/SetupRecords.h"

#include "basekit/ByteBuffer.h"
#include "protocol/RawField.h"

NetworkInput NetworkInput::keyboard(uint8_t action, uint16_t key, uint16_t character) {
    NetworkInput input;
    input.kind = KEYBOARD;
    input.action = action;
    input.first = key;
    input.second = character;
    return input;
}

NetworkInput NetworkInput::mouse(uint8_t action, uint8_t button, uint16_t x, uint16_t y) {
    NetworkInput input;
    input.kind = MOUSE;
    input.action = action;
    input.button = button;
    input.first = x;
    input.second = y;
    return input;
}

// The kind decides only how bytes three and four are written; both branches put four bytes, and
// the two shorts after them make eight.
void NetworkInput::write(ByteBuffer& buffer) const {
    if (kind == KEYBOARD) {
        buffer.put(kind);
        buffer.put(action);
        buffer.putShort(static_cast<int16_t>(button | zero << 8));
    } else if (kind == MOUSE) {
        buffer.put(kind);
        buffer.put(action);
        buffer.put(button);
        buffer.put(0);
    } else {
        return;
    }
    buffer.putShort(static_cast<int16_t>(first));
    buffer.putShort(static_cast<int16_t>(second));
}

// index must be 0 to 15. Each title array has one byte beyond kTitleSize, which leaves room for a
// terminator after 32 characters.
void TitleInfo::setTitle(int32_t index, const char* title) {
    rawfield::set(titles[index], kTitleSize, title);
}

// Must mirror write: four bytes, then 16 titles of 32 bytes, 516 bytes in all.
void TitleInfo::read(ByteBuffer& buffer) {
    buffer.getBytes(bytes, 4);
    for (auto& title : titles) {
        rawfield::read(buffer, title, kTitleSize);
    }
}

void TitleInfo::write(ByteBuffer& buffer) const {
    buffer.putBytes(bytes, 4);
    for (const auto& title : titles) {
        rawfield::writeText(buffer, title, kTitleSize);
    }
}

void SetPasswordInfo::write(ByteBuffer& buffer) const {
    rawfield::writeText(buffer, first, kTextSize);
    rawfield::writeText(buffer, second, kTextSize);
}
