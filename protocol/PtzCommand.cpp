/*
 * Converts the PTZ records to and from their wire form. Each write puts the record type first
 * through writeType, but read starts at the camera byte, so the type must have been consumed
 * before read is called. Names travel as fixed 16-byte fields through rawfield.
 */
#include "protocol/PtzCommand.h"

#include <algorithm>

#include "basekit/ByteBuffer.h"
#include "protocol/RawField.h"

CameraPtzCommand::CameraPtzCommand(uint8_t camera, uint8_t code, uint8_t argument)
    : ICameraPtzCommand(CAMERA_PTZ_COMMAND), _camera(camera), _code(code), _argument(argument) {}

void CameraPtzCommand::read(ByteBuffer& buffer) {
    _camera = buffer.get();
    _code = buffer.get();
    _argument = buffer.get();
    // The constructors leave this value at 0; only read changes it.
    _fourth = buffer.get();
}

void CameraPtzCommand::write(ByteBuffer& buffer) const {
    writeType(buffer);
    buffer.put(_camera);
    buffer.put(_code);
    buffer.put(_argument);
    buffer.put(_fourth);
}

CameraPtzPresetCommand::CameraPtzPresetCommand(uint8_t camera, uint8_t action, uint8_t preset,
                                               const char* name)
    : ICameraPtzCommand(CAMERA_PTZ_PRESET_COMMAND), _camera(camera), _action(action), _preset(preset) {
    rawfield::set(_name, kNameSize, name);
}

void CameraPtzPresetCommand::read(ByteBuffer& buffer) {
    _camera = buffer.get();
    _action = buffer.get();
    _preset = buffer.get();
    // Clears the name of an earlier read, since a record with action 2 brings none to replace it.
    rawfield::set(_name, kNameSize, nullptr);
    // Depends on the action read just above, so the action has to be stored first.
    if (carriesName()) {
        rawfield::read(buffer, _name, kNameSize);
    }
}

void CameraPtzPresetCommand::write(ByteBuffer& buffer) const {
    writeType(buffer);
    buffer.put(_camera);
    buffer.put(_action);
    buffer.put(_preset);
    if (carriesName()) {
        rawfield::write(buffer, _name, kNameSize);
    }
}

void CameraPtzPresetListCommand::read(ByteBuffer& buffer) {
    _camera = buffer.get();
    // The count byte is signed: 200 reads as -56 and becomes 0.
    const int32_t count = std::max<int32_t>(static_cast<int8_t>(buffer.get()), 0);
    char dropped[kNameSize + 1];
    for (int32_t i = 0; i < count; ++i) {
        // Names past the sixteenth go to a scratch field, which still moves the buffer behind
        // them.
        rawfield::read(buffer, i < kCapacity ? _names[i] : dropped, kNameSize);
    }
    _count = std::min(count, kCapacity);
}

void CameraPtzPresetListCommand::write(ByteBuffer& buffer) const {
    // Before a read the count is 16, so a fresh record sends sixteen zero-filled names.
    writeType(buffer);
    buffer.put(_camera);
    buffer.put(static_cast<uint8_t>(_count));
    for (int32_t i = 0; i < _count; ++i) {
        rawfield::write(buffer, _names[i], kNameSize);
    }
}
