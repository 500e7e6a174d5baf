#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "appdata/Logger.h"
#include "basekit/thread/ISingleton.h"
#include "quvelcallback2/logging/CallbackLog.h"

// The event log: table "logs" of "callback.log" in the program's data folder, at most 100,000 events,
// the oldest going first.
class CallbackLogger : public Logger, public ISingleton {
public:
    static constexpr int32_t kRowLimit = 100000;

    // The process's logger, its file opened on first use (a failure throws DatabaseException, and the
    // next call tries again).
    static CallbackLogger* getInstance();
    // <local application data>/<name of the program folder>/<the edition's event-log file name>.
    static std::string logPath();

    // The events in one transaction, in their order.
    void write(std::span<const CallbackLog> records);

protected:
    void createTable() override;
    const char* insertStatement() const override;
    void bindInsert(Statement& insert, const ILoggable& record) override;

private:
    template <class T> friend T* singletonInstance();
    CallbackLogger() : Logger(kRowLimit) {}
};
