#pragma once

#include <cstdint>

#include "appdata/LogContainer.h"
#include "appdata/LogRecord.h"

// The system log: table "log" of the system log file.
class SystemLogger : public LogContainer<SystemLog> {
public:
    static SystemLogger* getInstance();

    static constexpr int32_t kError = 1;
    static constexpr int32_t kWarning = 2;
    static constexpr int32_t kInformation = 3;

    // Writes an entry of the level (information unless said) with the event code and the message (null
    // stands for ""), stamped with the local date and time.
    bool log(const char* message, int32_t type, int32_t level = kInformation);

protected:
    void createTable() override;
    void insertRow(const AbstractDatabaseRecord& record) override;

private:
    template <class T> friend T* singletonInstance();
    SystemLogger() : LogContainer<SystemLog>("log") {}
};
