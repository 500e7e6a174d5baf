#pragma once

#include <string>
#include <vector>

#include "appdata/AbstractDatabaseTable.h"
#include "appdata/Sequence.h"
#include "basekit/thread/ISingleton.h"

// The single sequence list of the "sequences" table, held in row order. The list is only ever replaced as
// a whole.
class SequenceContainer : public ISingleton, public AbstractDatabaseTable {
public:
    static SequenceContainer* getInstance();

    Mutex& mutex() { return _mutex; }
    // The held list; callers hold mutex() while they read it.
    const std::vector<Sequence>& sequences() const { return _sequences; }

    // Opens the file and reads the list; a failure leaves the container closed and empty.
    void open(const std::string& path);
    void close();
    // Empties out, then appends a copy of every held sequence.
    void getAll(std::vector<Sequence>& out);
    // Replaces the stored and the held list in one transaction; false, with both as they were, when that
    // fails (the failure is written to the debug output).
    bool replaceAll(const std::vector<Sequence>& list);

protected:
    void createTable() override;
    void insertRow(const AbstractDatabaseRecord& record) override;
    // Single rows are never changed or removed: these throw.
    void replaceRow(const AbstractDatabaseRecord& record) override;
    void deleteRow(const AbstractDatabaseRecord& record) override;
    int32_t selectRows(const char* condition) override;

private:
    template <class T> friend T* singletonInstance();
    SequenceContainer();

    Mutex _mutex;
    std::vector<Sequence> _sequences;
};
