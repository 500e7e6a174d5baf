#pragma once

#include <cstdint>
#include <string>

#include "basekit/Exception.h"

struct sqlite3;

// A failed SQLite call: the connection's error code and message, and the SQL text or path concerned.
// The message and the extra text are copied, so they outlive the connection's next call.
class DatabaseException : public Exception {
public:
    // Reads code and message from the connection (a null connection reports that it is not open).
    DatabaseException(const char* className, const char* file, int32_t line, const char* function,
                      sqlite3* connection, const char* extra);
    // Copies the fields of any exception.
    explicit DatabaseException(const Exception& other);
    DatabaseException(const DatabaseException& other) = default;
    DatabaseException& operator=(const DatabaseException& other) = default;
    ~DatabaseException() override = default;

    const char* getMessage() const override { return _messageText.c_str(); }
    const char* getExtra() const override { return _extraText.c_str(); }

private:
    std::string _messageText;
    std::string _extraText;
};
