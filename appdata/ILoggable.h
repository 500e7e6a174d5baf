#pragma once

class RowSet;

// The view of a log record that log readers use.
class ILoggable {
public:
    virtual ~ILoggable() = default;
    virtual void readRow(RowSet& row) = 0;
};
