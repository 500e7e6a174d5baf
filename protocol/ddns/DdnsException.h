#pragma once

#include <cstdint>

#include "basekit/Exception.h"

// The one failure of the DDNS clients. Codes: 0 internal error, 1 network failure, 2 server failure,
// 3 authorization failure, 4 wrong host name, 5 wrong product id, 6 duplicate registration.
class DdnsException : public Exception {
public:
    static constexpr int32_t INTERNAL_ERROR = 0;
    static constexpr int32_t NETWORK_FAILURE = 1;
    static constexpr int32_t SERVER_FAILURE = 2;
    static constexpr int32_t AUTHORIZATION_FAILURE = 3;
    static constexpr int32_t WRONG_HOSTNAME = 4;
    static constexpr int32_t WRONG_PRODUCT_ID = 5;
    static constexpr int32_t DUPLICATION = 6;

    // The message of the code's standard text.
    DdnsException(const char* className, const char* file, int32_t line, const char* function, int32_t code);
    // The given message (a text that outlives the exception).
    DdnsException(const char* className, const char* file, int32_t line, const char* function, int32_t code,
                  const char* message);
    DdnsException(const DdnsException& other) = default;

    // The standard text of a code; "Unknown error." for a code outside the table.
    static const char* standardMessage(int32_t code);
};

#define THROW_DDNS(code) throw DdnsException(EXCEPTION_SITE(DdnsException), (code))
