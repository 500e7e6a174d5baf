#pragma once

#include <cstdint>

#include "appdata/LogContainer.h"
#include "appdata/LogRecord.h"

// The system log: table "log" of the system log file.
class SystemLogger : public LogContainer<SystemLog> {
public:
    static SystemLogger* getInstance();

    // Writes an entry of level 3 with the event code and the message (null stands for ""), stamped with
    // the local date and time.
    bool log(const char* message, int32_t type);

protected:
    void createTable() override;
    void insertRow(const AbstractDatabaseRecord& record) override;

private:
    template <class T> friend T* singletonInstance();
    SystemLogger() : LogContainer<SystemLog>("log") {}
};
