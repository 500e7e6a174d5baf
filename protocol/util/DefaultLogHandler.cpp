/*
 * Supplies the log handler currently in force and the built-in one, which formats a line with its
 * level and calling thread and prints it to the debug output.
 */
#include "protocol/util/DefaultLogHandler.h"

#include <atomic>
#include <cstdlib>

#include "basekit/DebugOutput.h"
#include "basekit/thread/Thread.h"

namespace {
std::atomic<ILogHandler*> installedHandler{nullptr};
}

const char* ILogHandler::levelName(uint32_t level) {
    static const char* const names[] = {"FATAL", "ERROR", "WARN", "INFO", "DEBUG"};
    return level < sizeof(names) / sizeof(names[0]) ? names[level] : "UNKNOWN";
}

ILogHandler* DefaultLogHandler::instance() {
    static DefaultLogHandler builtIn;
    // Loaded once into a local, so the null check and the returned pointer agree even when install
    // runs on another thread between them.
    ILogHandler* handler = installedHandler.load();
    return handler ? handler : &builtIn;
}

void DefaultLogHandler::install(ILogHandler* handler) { installedHandler.store(handler); }

void DefaultLogHandler::log(uint32_t level, const char* message, const char* location) {
    Thread& thread = Thread::currentThread();
    debugPrint("[%s] Log in thread \"%s\"(ID=%u): %s\tat %s\n", levelName(level), thread.getName(), thread.getId(),
               message ? message : "", location ? location : "");
    if (level == Fatal) {
        std::abort();
    }
}
