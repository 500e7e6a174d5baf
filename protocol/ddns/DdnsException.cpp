/*
 * Builds the exceptions of the DDNS clients from a failure code and the place of the throw. The
 * constructor without a message looks up the standard text and delegates to the other one, which
 * passes everything to Exception.
 */
#include "protocol/ddns/DdnsException.h"

DdnsException::DdnsException(const char* className, const char* file, int32_t line, const char* function,
                             int32_t code)
    : DdnsException(className, file, line, function, code, standardMessage(code)) {}

DdnsException::DdnsException(const char* className, const char* file, int32_t line, const char* function,
                             int32_t code, const char* message)
    : Exception(className, file, line, function, code, message, nullptr) {}

// Returns string literals, so the pointer stays valid for the whole run and must not be freed. An
// unlisted code gets the default text, so the result is never null.
const char* DdnsException::standardMessage(int32_t code) {
    switch (code) {
    case INTERNAL_ERROR:
        return "Internal error.";
    case NETWORK_FAILURE:
        return "Network failure.";
    case SERVER_FAILURE:
        return "Server failure.";
    case AUTHORIZATION_FAILURE:
        return "Autorization failure. Wrong ID or password.";
    case WRONG_HOSTNAME:
        return "Wrong hostname.";
    case WRONG_PRODUCT_ID:
        return "Wrong product ID.";
    case DUPLICATION:
        return "Duplication Error.";
    default:
        return "Unknown error.";
    }
}
