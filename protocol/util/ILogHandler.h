#pragma once

#include <cstdint>

// Receiver of the report lines of the control's lower layers (sessions, recording storage).
class ILogHandler {
public:
    // Levels: 0 FATAL, 1 ERROR, 2 WARN, 3 INFO, 4 DEBUG.
    enum Level : uint32_t { Fatal = 0, Error = 1, Warn = 2, Info = 3, Debug = 4 };

    virtual ~ILogHandler() = default;
    // location may be null.
    virtual void log(uint32_t level, const char* message, const char* location) = 0;

    // "FATAL", "ERROR", "WARN", "INFO", "DEBUG", or "UNKNOWN" for any other level.
    static const char* levelName(uint32_t level);
};
