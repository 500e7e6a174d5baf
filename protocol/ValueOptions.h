#pragma once

#include <cstdint>

#include "protocol/ISyncOption.h"

// Option 14: one u16 value (1 by default).
class MobileStreamingOption : public ISyncOption {
public:
    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;
    int32_t size() const override { return 2; }
    int32_t optionId() const override { return SYNC_OPTION_MOBILE_STREAMING; }

    uint16_t value() const { return _value; }
    void setValue(uint16_t value) { _value = value; }

private:
    uint16_t _value = 1;
};

// Option 18: the largest media unit of remote playback, u32.
class MaxMediaSizeOption : public ISyncOption {
public:
    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;
    int32_t size() const override { return 4; }
    int32_t optionId() const override { return SYNC_OPTION_MAX_MEDIA_SIZE; }

    uint32_t value() const { return _value; }
    void setValue(uint32_t value) { _value = value; }

private:
    uint32_t _value = 0;
};

// Option 20: four u16 values, carried unchanged.
class MotionZoneOption : public ISyncOption {
public:
    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;
    int32_t size() const override { return 8; }
    int32_t optionId() const override { return SYNC_OPTION_MOTION_ZONE; }

    uint16_t value(int32_t index) const { return _values[index]; }
    void setValue(int32_t index, uint16_t value) { _values[index] = value; }

private:
    uint16_t _values[4] = {};
};

// Option 23: two masks; each read is merged into the record's mask (3 and 0 by default).
class PushNotifyOption : public ISyncOption {
public:
    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;
    int32_t size() const override { return 8; }
    int32_t optionId() const override { return SYNC_OPTION_PUSH_NOTIFY; }

    uint32_t firstMask() const { return _first; }
    uint32_t secondMask() const { return _second; }

private:
    uint32_t _first = 3;
    uint32_t _second = 0;
};

// Option 25: one mask; the read is merged into the record's mask.
class EnableSetupBtsOption : public ISyncOption {
public:
    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;
    int32_t size() const override { return 4; }
    int32_t optionId() const override { return SYNC_OPTION_ENABLE_SETUP_BTS; }

    uint32_t mask() const { return _mask; }
    void setMask(uint32_t mask) { _mask = mask; }

private:
    uint32_t _mask = 0;
};
