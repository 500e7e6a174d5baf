#include "appdata/Transaction.h"

#include "appdata/Database.h"

Transaction::Transaction(Database& database) : _database(database) {
    if (!_database.inTransaction()) {
        _database.execute("BEGIN;");
        _owner = true;
    }
}

Transaction::~Transaction() {
    // SQLite may have rolled back by itself after some failures; then nothing is left to undo.
    if (_owner && _database.inTransaction()) {
        _database.tryExecute("ROLLBACK;");
    }
}

void Transaction::commit() {
    if (_owner) {
        _database.execute("COMMIT;");
        _owner = false;
    }
}
