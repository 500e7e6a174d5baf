/*
 * Holds the record that opens a hello and decides whether a peer's record is acceptable. The wire
 * form is eight bytes: four of name, then version, flag and the two codes, in the same order for
 * read and write.
 */
#include "protocol/Protocol.h"

#include <cstring>

#include "basekit/ByteBuffer.h"
#include "basekit/DebugOutput.h"

namespace {
// 1, 2 and 3 stand for themselves; any other value reads as 0.
uint8_t knownCode(uint8_t value) {
    return value >= 1 && value <= 3 ? value : 0;
}
} // namespace

Protocol::Protocol(const char name[4], uint8_t version, bool compatible, uint8_t firstCode,
                   uint8_t secondCode)
    : _version(version), _compatible(compatible), _firstCode(firstCode), _secondCode(secondCode) {
    std::memcpy(_name, name, sizeof(_name));
}

const Protocol& Protocol::current() {
    // Built on the first call and shared by later ones, hence the const reference.
    static const Protocol own("PSNP", 1, false, 1, 1);
    return own;
}

void Protocol::read(ByteBuffer& buffer) {
    buffer.getBytes(_name, sizeof(_name));
    _version = buffer.get();
    _compatible = buffer.getBool();
    _firstCode = knownCode(buffer.get());
    _secondCode = knownCode(buffer.get());
}

void Protocol::write(ByteBuffer& buffer) const {
    buffer.putBytes(_name, sizeof(_name));
    buffer.put(_version);
    buffer.putBool(_compatible);
    buffer.put(_firstCode);
    buffer.put(_secondCode);
}

bool Protocol::isCompatible(const Protocol& received) const {
    if (std::memcmp(_name, received._name, sizeof(_name)) != 0) {
        // Printed character by character because the name has no terminator.
        debugPrint("unknown protocol name = %c%c%c%c\n", received._name[0], received._name[1],
                   received._name[2], received._name[3]);
        return false;
    }
    // The newer side vouches for compatibility: against the own version 1, a received version 2
    // passes only with its flag set, while version 1 passes without it.
    if (received.version() > version() && !received._compatible) {
        debugPrint("uncompatible protocol current = %d, received = %d\n", version(), received.version());
        return false;
    }
    return true;
}
