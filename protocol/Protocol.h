#pragma once

#include <cstdint>

#include "protocol/INetStruct.h"

// The record that opens every hello: protocol name, version, compatibility flag and two codes.
class Protocol : public INetStruct {
public:
    Protocol() = default;
    Protocol(const char name[4], uint8_t version, bool compatible, uint8_t firstCode, uint8_t secondCode);

    // The client's own record ("PSNP", 1, false, 1, 1), made once per process.
    static const Protocol& current();

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    // Whether a peer announcing the received record can be served by this one; writes the reason of a
    // refusal to the debug output.
    bool isCompatible(const Protocol& received) const;

    const char* name() const { return _name; } // four characters, not terminated
    int8_t version() const { return static_cast<int8_t>(_version); }
    bool isCompatibleFlag() const { return _compatible; }
    uint8_t firstCode() const { return _firstCode; }
    uint8_t secondCode() const { return _secondCode; }

private:
    char _name[4] = {0, 0, 0, 0};
    uint8_t _version = 0;
    bool _compatible = false;
    uint8_t _firstCode = 0;
    uint8_t _secondCode = 0;
};
