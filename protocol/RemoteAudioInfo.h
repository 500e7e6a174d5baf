#pragma once

#include <cstdint>

#include "protocol/ISyncOption.h"

// Option 17: the audio format of remote playback. The third to fifth values are carried unchanged.
class RemoteAudioInfo : public ISyncOption {
public:
    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;
    int32_t size() const override { return 18; }
    int32_t optionId() const override { return SYNC_OPTION_REMOTE_AUDIO_INFO; }

    uint16_t format() const { return _format; }
    // A four-character code; 0 when the recorder announces none.
    uint32_t codec() const { return _codec; }
    uint32_t sampleRate() const { return _sampleRate; }
    uint32_t third() const { return _third; }
    uint16_t fourth() const { return _fourth; }
    uint16_t fifth() const { return _fifth; }

    void setFormat(uint16_t format) { _format = format; }
    void setCodec(uint32_t codec) { _codec = codec; }
    void setSampleRate(uint32_t rate) { _sampleRate = rate; }

private:
    uint16_t _format = 1;
    uint32_t _codec = 0;
    uint32_t _sampleRate = 0;
    uint32_t _third = 0;
    uint16_t _fourth = 0;
    uint16_t _fifth = 0;
};
