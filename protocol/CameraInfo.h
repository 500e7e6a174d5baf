#pragma once

#include <cstdint>

#include "protocol/TypedRecord.h"

// Record types of the camera-information family (packet 0x102).
enum CameraInfoType : int32_t {
    CAMERA_INFO = 1,
    CAMERA_TITLE_INFO = 2,
    CAMERA_STATUS_INFO = 3,
    CAMERA_COVERT_INFO = 4,
    CAMERA_PTZ_AVAILABLE_INFO = 5,
    CAMERA_AUDIO_AVAILABLE_INFO = 6,
    CAMERA_COLOR_INFO = 7,
};

// Camera states and covert levels as the recorder sends them; other values are kept as received.
enum CameraStatus : int8_t { CAMERA_ACTIVE = 1, CAMERA_INACTIVE = 2, CAMERA_VIDEO_LOSS = 3 };
enum CovertLevel : int8_t { COVERT_NONE = 1, COVERT_LOW = 2, COVERT_HIGH = 3 };

class ICameraInfo : public TypedRecord {
protected:
    using TypedRecord::TypedRecord;
};

// Every camera at once: ten groups of n entries each. The last three groups are optional; a recorder
// that leaves them out gives PTZ values and models of -1 and empty PTZ texts. At most 16 cameras are
// kept; the entries of further cameras are read and dropped.
class CameraInfo : public ICameraInfo {
public:
    static constexpr int32_t kCapacity = 16;
    static constexpr int32_t kTextSize = 32;

    CameraInfo();

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    int32_t count() const { return _count; }
    const char* title(int32_t camera) const { return _titles[camera]; }
    int8_t status(int32_t camera) const { return _status[camera]; }
    int8_t covert(int32_t camera) const { return _covert[camera]; }
    bool ptzAvailable(int32_t camera) const { return _ptzAvailable[camera]; }
    bool voiceAvailable(int32_t camera) const { return _voiceAvailable[camera]; }
    const uint8_t* further(int32_t camera) const { return _further[camera]; }
    int32_t ptzValue(int32_t camera) const { return _ptzValues[camera]; }
    int32_t ptzModel(int32_t camera) const { return _ptzModels[camera]; }
    const char* ptzText(int32_t camera) const { return _ptzTexts[camera]; }

private:
    void resetPtz();

    int32_t _count = 0;
    char _titles[kCapacity][kTextSize + 1] = {};
    int8_t _status[kCapacity] = {};
    int8_t _covert[kCapacity] = {};
    bool _ptzAvailable[kCapacity] = {};
    bool _voiceAvailable[kCapacity] = {};
    uint8_t _further[kCapacity][4] = {};
    int32_t _ptzValues[kCapacity];
    int32_t _ptzModels[kCapacity];
    char _ptzTexts[kCapacity][kTextSize + 1] = {};
};

class CameraTitleInfo : public ICameraInfo {
public:
    static constexpr int32_t kTextSize = 32;

    CameraTitleInfo() : ICameraInfo(CAMERA_TITLE_INFO) {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint8_t camera() const { return _camera; }
    const char* title() const { return _title; }

private:
    uint8_t _camera = 0;
    char _title[kTextSize + 1] = {};
};

// One camera and one byte: its status (type 3) or its covert level (type 4).
class CameraValueInfo : public ICameraInfo {
public:
    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint8_t camera() const { return _camera; }

protected:
    using ICameraInfo::ICameraInfo;
    int8_t value() const { return _value; }

private:
    uint8_t _camera = 0;
    int8_t _value = 0;
};

class CameraStatusInfo : public CameraValueInfo {
public:
    CameraStatusInfo() : CameraValueInfo(CAMERA_STATUS_INFO) {}
    int8_t status() const { return value(); }
};

class CameraCovertInfo : public CameraValueInfo {
public:
    CameraCovertInfo() : CameraValueInfo(CAMERA_COVERT_INFO) {}
    int8_t covert() const { return value(); }
};

// A camera's PTZ availability; the PTZ value, and then the model with its text, are optional.
class CameraPtzAvailableInfo : public ICameraInfo {
public:
    static constexpr int32_t kTextSize = 32;

    CameraPtzAvailableInfo() : ICameraInfo(CAMERA_PTZ_AVAILABLE_INFO) {}
    CameraPtzAvailableInfo(uint8_t camera, bool available, int32_t ptzModel);

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint8_t camera() const { return _camera; }
    bool available() const { return _available; }
    int32_t ptzValue() const { return _ptzValue; }
    int32_t ptzModel() const { return _ptzModel; }
    const char* ptzText() const { return _ptzText; }

private:
    uint8_t _camera = 0;
    bool _available = false;
    int32_t _ptzValue = -1;
    int32_t _ptzModel = -1;
    char _ptzText[kTextSize + 1] = {};
};

class CameraAudioAvailableInfo : public ICameraInfo {
public:
    CameraAudioAvailableInfo() : ICameraInfo(CAMERA_AUDIO_AVAILABLE_INFO) {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint8_t camera() const { return _camera; }
    bool voiceAvailable() const { return _voiceAvailable; }

private:
    uint8_t _camera = 0;
    bool _voiceAvailable = false;
};

class CameraColorInfo : public ICameraInfo {
public:
    CameraColorInfo() : ICameraInfo(CAMERA_COLOR_INFO) {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint8_t camera() const { return _camera; }
    const uint8_t* colors() const { return _colors; }

private:
    uint8_t _camera = 0;
    uint8_t _colors[4] = {};
};
