/*
 * Holds the system description as plain fixed-size fields with defaults, so a new record can be
 * written at once, with zero counts and an empty text. A sender fills it through the setters and a
 * receiver through read; both paths end in the same fields that the getters return.
 */
#pragma once

#include <cstdint>

#include "protocol/ISyncOption.h"

// Option 5: the recorder's system description.
class RemoteSystemInfo : public ISyncOption {
public:
    static constexpr int32_t kDescriptionSize = 33;
    enum VideoStandard : uint8_t { UNKNOWN = 0, NTSC = 1, PAL = 2, MIXED = 3 };

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;
    int32_t size() const override;
    int32_t optionId() const override { return SYNC_OPTION_REMOTE_SYSTEM_INFO; }

    // The six bytes inside this record, not a copy; a later read or setMacAddress changes them.
    const uint8_t* macAddress() const { return _mac; }
    uint8_t videoStandard() const { return _videoStandard; }
    uint8_t cameraCount() const { return _cameraCount; }
    uint8_t audioCount() const { return _audioCount; }
    uint8_t thirdCount() const { return _thirdCount; }
    uint8_t sensorCount() const { return _sensorCount; }
    uint8_t alarmCount() const { return _alarmCount; }
    const char* description() const { return _description; }

    // Copies exactly six bytes; the bound in the parameter is not checked by the language, so the
    // caller must supply that many.
    void setMacAddress(const uint8_t mac[6]);
    // Stores the value as given; the mapping to UNKNOWN happens in read.
    void setVideoStandard(uint8_t standard) { _videoStandard = standard; }
    // Camera, audio, third, sensor and alarm counts.
    void setCounts(uint8_t cameras, uint8_t audios, uint8_t third, uint8_t sensors, uint8_t alarms);
    void setDescription(const char* text);

private:
    uint8_t _mac[6] = {};
    uint8_t _videoStandard = UNKNOWN;
    uint8_t _cameraCount = 0;
    uint8_t _audioCount = 0;
    uint8_t _thirdCount = 0;
    uint8_t _sensorCount = 0;
    uint8_t _alarmCount = 0;
    char _description[kDescriptionSize] = {};
};
