#pragma once

#include <cstdint>
#include <string>

// The recorder a facade connects to: address, port, user id and a password of up to 32 bytes in the form
// of LoginCredentials (0 plain text, 1 MD5 digests, 2 SHA-256 digests).
class ConnectionInfo {
public:
    static constexpr int32_t kPasswordSize = 32;

    // A non-zero length copies that many password bytes (at most 32); length 0 takes the password as a
    // text of at most 32 characters and its length.
    ConnectionInfo(const char* address, uint16_t port, const char* userId, const void* password,
                   int32_t passwordLength, int32_t passwordForm);

    const std::string& address() const { return _address; }
    uint16_t port() const { return _port; }
    const std::string& userId() const { return _userId; }
    const uint8_t* password() const { return _password; }
    int32_t passwordLength() const { return _passwordLength; }
    int32_t passwordForm() const { return _passwordForm; }

private:
    std::string _address;
    uint16_t _port;
    std::string _userId;
    uint8_t _password[kPasswordSize + 1] = {};
    int32_t _passwordLength;
    int32_t _passwordForm;
};
