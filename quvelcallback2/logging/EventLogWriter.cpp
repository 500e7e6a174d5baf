#include "quvelcallback2/logging/EventLogWriter.h"

#include <string>

#include "appdata/DatabaseException.h"
#include "platform/sys/DebugSink.h"
#include "quvelcallback2/logging/CallbackLogger.h"

bool EventLogWriter::write(std::span<const CallbackLog> records) {
    std::lock_guard<std::mutex> lock(_mutex);
    // With nothing waiting the records go straight from the caller's hands.
    if (!_unlogged.empty()) {
        _unlogged.insert(_unlogged.end(), records.begin(), records.end());
        records = _unlogged;
    }
    if (records.empty()) {
        return true;
    }
    try {
        CallbackLogger::getInstance()->write(records);
    } catch (const DatabaseException& exception) {
        platform::sys::debugOutput((std::string("CALLBACK: log write failed: ") + exception.getMessage() + "\n").c_str());
        // Busy or locked: another connection holds the file for a moment; the rows wait for the next try.
        constexpr int32_t kBusy = 5, kLocked = 6;
        if (exception.getCode() == kBusy || exception.getCode() == kLocked) {
            if (_unlogged.empty()) {
                _unlogged.assign(records.begin(), records.end());
            }
            return false;
        }
    }
    _unlogged.clear();
    return true;
}
