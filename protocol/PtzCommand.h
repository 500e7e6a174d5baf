#pragma once

#include <cstdint>

#include "protocol/TypedRecord.h"

// Record types of the PTZ family (packet 0x104).
enum PtzCommandType : int32_t {
    CAMERA_PTZ_COMMAND = 1,
    CAMERA_PTZ_PRESET_COMMAND = 3,
    CAMERA_PTZ_PRESET_LIST_COMMAND = 4,
};

// The command codes of CameraPtzCommand: the eight moves by their place in a 3 x 3 grid without its centre,
// then lens, automatic and menu commands. PTZ_NO_CODE stands for a command that has no code.
enum PtzCommandCode : uint8_t {
    PTZ_LEFT_UP = 0,
    PTZ_UP = 1,
    PTZ_RIGHT_UP = 2,
    PTZ_LEFT = 3,
    PTZ_RIGHT = 4,
    PTZ_LEFT_DOWN = 5,
    PTZ_DOWN = 6,
    PTZ_RIGHT_DOWN = 7,
    PTZ_ZOOM_IN = 8,
    PTZ_ZOOM_OUT = 9,
    PTZ_FOCUS_NEAR = 10,
    PTZ_FOCUS_FAR = 11,
    PTZ_IRIS_OPEN = 12,
    PTZ_IRIS_CLOSE = 13,
    PTZ_AUTO_PAN_ON = 16,
    PTZ_AUTO_PAN_OFF = 17,
    PTZ_TOUR_ON = 18,
    PTZ_TOUR_OFF = 19,
    PTZ_PATTERN_ON = 20,
    PTZ_PATTERN_OFF = 21,
    PTZ_AUTO_OFF = 22,
    PTZ_MENU_ON = 23,
    PTZ_NO_CODE = 255,
};

// How a PTZ command runs: one step, until stopped, or the stop itself.
enum PtzArgument : uint8_t { PTZ_ONE_STEP = 0, PTZ_CONTINUOUS = 1, PTZ_STOP = 2 };

// What a preset command does; 0 also carries a name.
enum PtzPresetAction : uint8_t { PTZ_PRESET_NAMED = 0, PTZ_PRESET_SET = 1, PTZ_PRESET_GO = 2 };

class ICameraPtzCommand : public TypedRecord {
protected:
    using TypedRecord::TypedRecord;
};

class CameraPtzCommand : public ICameraPtzCommand {
public:
    CameraPtzCommand() : ICameraPtzCommand(CAMERA_PTZ_COMMAND) {}
    CameraPtzCommand(uint8_t camera, uint8_t code, uint8_t argument);

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint8_t camera() const { return _camera; }
    uint8_t code() const { return _code; }
    uint8_t argument() const { return _argument; }
    uint8_t fourth() const { return _fourth; }

private:
    uint8_t _camera = 0;
    uint8_t _code = 0;
    uint8_t _argument = 0;
    uint8_t _fourth = 0;
};

// Camera, preset action and number; the 16-byte name travels only with actions 0 and 1.
class CameraPtzPresetCommand : public ICameraPtzCommand {
public:
    static constexpr int32_t kNameSize = 16;

    CameraPtzPresetCommand() : ICameraPtzCommand(CAMERA_PTZ_PRESET_COMMAND) {}
    CameraPtzPresetCommand(uint8_t camera, uint8_t action, uint8_t preset, const char* name);

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint8_t camera() const { return _camera; }
    uint8_t action() const { return _action; }
    uint8_t preset() const { return _preset; }
    const char* name() const { return _name; }

private:
    bool carriesName() const { return _action == PTZ_PRESET_NAMED || _action == PTZ_PRESET_SET; }

    uint8_t _camera = 0;
    uint8_t _action = 0;
    uint8_t _preset = 0;
    char _name[kNameSize + 1] = {};
};

// The preset names of a camera; at most 16 are kept, further ones are read and dropped. A negative count
// means none.
class CameraPtzPresetListCommand : public ICameraPtzCommand {
public:
    static constexpr int32_t kCapacity = 16;
    static constexpr int32_t kNameSize = 16;

    CameraPtzPresetListCommand() : ICameraPtzCommand(CAMERA_PTZ_PRESET_LIST_COMMAND) {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint8_t camera() const { return _camera; }
    int32_t count() const { return _count; }
    const char* name(int32_t index) const { return _names[index]; }

private:
    uint8_t _camera = 0;
    int32_t _count = kCapacity;
    char _names[kCapacity][kNameSize + 1] = {};
};
