/*
 * Holds the ordered list of sequence steps in memory as a copy of its table. Opening loads the
 * rows, reading copies the list out, and a change replaces the whole list, in the table first and
 * in memory only once that has succeeded. These calls share one mutex, so a reader gets either the
 * old list or the new one, not a mixture.
 */
#include "appdata/SequenceContainer.h"

#include <climits>

#include "appdata/RecordText.h"
#include "appdata/RowSet.h"
#include "appdata/SqlText.h"
#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"

SequenceContainer* SequenceContainer::getInstance() {
    return singletonInstance<SequenceContainer>();
}

SequenceContainer::SequenceContainer() : AbstractDatabaseTable("sequences", INT_MAX, LimitPolicy::Refuse) {}

void SequenceContainer::open(const std::string& path) {
    MutexLock lock(_mutex);
    _sequences.clear();
    try {
        AbstractDatabaseTable::open(path);
        selectAll();
    } catch (const Exception& e) {
        debugPrintExceptionln(e);
        // A failed load may have left some steps in the list. It is emptied and the table closed,
        // so the caller gets no error and finds an empty list.
        _sequences.clear();
        AbstractDatabaseTable::close();
    }
}

void SequenceContainer::close() {
    MutexLock lock(_mutex);
    _sequences.clear();
    AbstractDatabaseTable::close();
}

void SequenceContainer::getAll(std::vector<Sequence>& out) {
    MutexLock lock(_mutex);
    out = _sequences;
}

bool SequenceContainer::replaceAll(const std::vector<Sequence>& list) {
    MutexLock lock(_mutex);
    std::vector<const AbstractDatabaseRecord*> records;
    for (const Sequence& sequence : list) {
        records.push_back(&sequence);
    }
    try {
        if (!replaceAllRows(records)) {
            return false;
        }
    } catch (const Exception& e) {
        debugPrintExceptionln(e);
        return false;
    }
    // Reached only when the table took the whole list; on the failure paths above, the steps in
    // memory stay as they were.
    _sequences = list;
    return true;
}

void SequenceContainer::createTable() {
    database().execute(
        SqlText("CREATE TABLE %q (id TEXT PRIMARY KEY,type INTEGER NOT NULL,target_id TEXT);", name().c_str())
            .c_str());
    database().execute("CREATE UNIQUE INDEX sequence_idx ON sequences(id);");
}

// The quoted number still ends up as an integer through the column's INTEGER affinity, '100' as
// 100. A repeated id breaks the primary key, so the insert fails.
void SequenceContainer::insertRow(const AbstractDatabaseRecord& record) {
    const Sequence& sequence = static_cast<const Sequence&>(record);
    database().execute(SqlText("INSERT INTO %q (id, type, target_id) VALUES ('%q', '%d', '%q');",
                               name().c_str(), idText(sequence.getId()).c_str(), sequence.getType(),
                               idText(sequence.getTarget()).c_str())
                           .c_str());
}

void SequenceContainer::replaceRow(const AbstractDatabaseRecord&) {
    throw Exception(EXCEPTION_SITE(Exception), 0, "Sequences are replaced as a whole", nullptr);
}

void SequenceContainer::deleteRow(const AbstractDatabaseRecord&) {
    throw Exception(EXCEPTION_SITE(Exception), 0, "Sequences are replaced as a whole", nullptr);
}

int32_t SequenceContainer::selectRows(const char* condition) {
    SqlText sql("SELECT * FROM %q ", name().c_str());
    if (condition) {
        sql.append("WHERE %q ", condition);
    }
    // A TEXT primary key leaves the table its own rowid, which grows as rows are appended, so this
    // order gives back the order in which the steps were written.
    sql.append("ORDER BY rowid;");
    RowSet rows(database(), sql.c_str());
    _sequences.clear();
    while (rows.next()) {
        Sequence sequence;
        sequence.readRow(rows);
        _sequences.push_back(sequence);
    }
    return static_cast<int32_t>(_sequences.size());
}
