#pragma once

#include "protocol/util/ILogHandler.h"

// Writes each line to the debug output; a FATAL line ends the process.
class DefaultLogHandler : public ILogHandler {
public:
    // The installed handler when there is one, else the built-in default; never null.
    static ILogHandler* instance();
    // Installs a handler in place of the default (null restores it).
    static void install(ILogHandler* handler);

    // "[%s] Log in thread \"%s\"(ID=%u): %s\tat %s\n".
    void log(uint32_t level, const char* message, const char* location) override;
};
