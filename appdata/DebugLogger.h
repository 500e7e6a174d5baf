#pragma once

#include "appdata/LogContainer.h"
#include "appdata/LogRecord.h"

// The debug log: table "debug_log" of the debug log file.
class DebugLogger : public LogContainer<DebugLog> {
public:
    static DebugLogger* getInstance();

    // Writes the message (null stands for "") stamped with the local date and time.
    bool log(const char* message);

protected:
    void createTable() override;
    void insertRow(const AbstractDatabaseRecord& record) override;

private:
    template <class T> friend T* singletonInstance();
    DebugLogger() : LogContainer<DebugLog>("debug_log") {}
};
