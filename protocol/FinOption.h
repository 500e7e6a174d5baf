#pragma once

#include <cstdint>

#include "protocol/INetStruct.h"

// The body of COMMON_MESSAGE_FIN, which a recorder sends before it ends a session: three carried values.
class FinOption : public INetStruct {
public:
    static constexpr int32_t kTextSize = 16;

    FinOption() = default;
    FinOption(uint8_t first, const char* text, uint16_t value);

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint8_t first() const { return _first; }
    const char* text() const { return _text; }
    uint16_t value() const { return _value; }

private:
    uint8_t _first = 0;
    char _text[kTextSize] = {};
    uint16_t _value = 0;
};
