#pragma once

class RowSet;

// Base of every stored record.
class AbstractDatabaseRecord {
public:
    virtual ~AbstractDatabaseRecord() = default;
    // Fills the record from the columns of the row the row set is positioned on.
    virtual void readRow(RowSet& row) = 0;
};
