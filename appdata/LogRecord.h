#pragma once

#include <cstdint>
#include <string>

#include "appdata/AbstractDatabaseRecord.h"
#include "appdata/ILoggable.h"
#include "basekit/DateTime.h"

// What every log entry has: the row id SQLite gave it, the local date and time it was written, a message.
class LogRecord : public AbstractDatabaseRecord, public ILoggable {
public:
    int32_t getId() const { return _id; }
    void setId(int32_t id) { _id = id; }
    const DateTime& getDateTime() const { return _dateTime; }
    void setDateTime(const DateTime& dateTime) { _dateTime = dateTime; }
    const std::string& getMessage() const { return _message; }
    void setMessage(const std::string& message) { _message = message; }

protected:
    // The packed words of a date and a time as the tables store them.
    static DateTime dateTimeOf(int32_t date, int32_t time);

private:
    int32_t _id = 0;
    DateTime _dateTime;
    std::string _message;
};

// A line of the debug log. Columns: id, date, time, message.
class DebugLog : public LogRecord {
public:
    void readRow(RowSet& row) override;
};

// An entry of the system log: what the operator did. Columns: id, level, date, time, type, message.
class SystemLog : public LogRecord {
public:
    // The event codes the program writes.
    static constexpr int32_t kLogin = 4;
    static constexpr int32_t kSetupOpened = 6;
    static constexpr int32_t kSetupClosed = 7;
    static constexpr int32_t kBackup = 25;
    static constexpr int32_t kLiveStarted = 47;
    static constexpr int32_t kLiveEnded = 48;
    static constexpr int32_t kPlaybackStarted = 49;
    static constexpr int32_t kPlaybackEnded = 50;
    static constexpr int32_t kRemoteSetupStarted = 51;
    static constexpr int32_t kRemoteSetupEnded = 52;

    void readRow(RowSet& row) override;

    int32_t getLevel() const { return _level; }
    void setLevel(int32_t level) { _level = level; }
    int32_t getType() const { return _type; }
    void setType(int32_t type) { _type = type; }

private:
    int32_t _level = 0;
    int32_t _type = 0;
};
