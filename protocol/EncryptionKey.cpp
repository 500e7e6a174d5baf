/*
 * Reads and writes the login salt with its digest algorithm. The read depends on the declared
 * length, which readFrom stores beforehand; without one it stays 0 and MD5 is chosen.
 */
#include "protocol/EncryptionKey.h"

#include <cstring>

#include "basekit/ByteBuffer.h"

EncryptionKey::EncryptionKey(const uint8_t salt[4], uint8_t algorithm) : _algorithm(algorithm) {
    std::memcpy(_salt, salt, sizeof(_salt));
}

void EncryptionKey::read(ByteBuffer& buffer) {
    buffer.getBytes(_salt, sizeof(_salt));
    _algorithm = declaredLength() >= 5 ? buffer.get() : static_cast<uint8_t>(MD5);
}

void EncryptionKey::write(ByteBuffer& buffer) const {
    buffer.putBytes(_salt, sizeof(_salt));
    buffer.put(_algorithm);
}
