#pragma once

#include <cstdint>

#include "basekit/BitMask32.h"
#include "basekit/Interval.h"
#include "protocol/INetStruct.h"

// The body of a play request: what to play, on which channels, which way and how fast.
class PlayRequest : public INetStruct {
public:
    static constexpr int32_t kSize = 36;
    enum PlayType : uint32_t { PLAY = 1, STEP = 2, JUMP = 3 };
    enum Direction : uint32_t { FORWARD = 1, BACKWARD = 2 };

    // Zeros, an interval of two null date-times and an empty channel mask.
    PlayRequest() = default;
    PlayRequest(uint32_t playType, const Interval& interval, const BitMask32& channels, uint32_t direction,
                uint32_t argument, uint32_t streams)
        : playType(playType), interval(interval), channels(channels), direction(direction),
          argument(argument), streams(streams) {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint32_t playType = 0;
    Interval interval{DateTime(), DateTime()};
    BitMask32 channels{0};
    uint32_t direction = 0;
    // The speed of a play, the step count of a step; for a jump whatever its caller chooses.
    uint32_t argument = 0;
    uint32_t streams = 0;
};
