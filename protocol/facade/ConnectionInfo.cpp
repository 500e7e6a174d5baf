/*
 * Copies address, user id and password into the object, taking null texts as empty.
 */
#include "protocol/facade/ConnectionInfo.h"

#include <algorithm>
#include <cstring>

ConnectionInfo::ConnectionInfo(const char* address, uint16_t port, const char* userId, const void* password,
                               int32_t passwordLength, int32_t passwordForm)
    : _address(address ? address : ""), _port(port), _userId(userId ? userId : ""),
      _passwordLength(passwordLength), _passwordForm(passwordForm) {
    if (!password) {
        _passwordLength = 0;
        return;
    }
    if (passwordLength != 0) {
        // A length of 40 becomes 32 and a negative one 0, so the copy stays inside the buffer.
        _passwordLength = std::clamp(passwordLength, 0, kPasswordSize);
        std::memcpy(_password, password, static_cast<size_t>(_passwordLength));
        return;
    }
    // The search for the terminator stops after 32 bytes, so a longer text is cut there.
    _passwordLength = static_cast<int32_t>(strnlen(static_cast<const char*>(password), kPasswordSize));
    std::memcpy(_password, password, static_cast<size_t>(_passwordLength));
}
