#pragma once

#include <mutex>
#include <span>
#include <vector>

#include "quvelcallback2/logging/CallbackLog.h"

// The events waiting for the event log, written together in one transaction. The rows a busy or locked log
// refused wait for the next write; the rows of any other failure are dropped. Safe to call from any thread.
class EventLogWriter {
public:
    // Adds the records behind those that wait and writes them all; false when the log was busy or locked
    // and they all wait still. A failure goes to the debug output.
    bool write(std::span<const CallbackLog> records = {});

private:
    std::mutex _mutex;
    std::vector<CallbackLog> _unlogged;
};
