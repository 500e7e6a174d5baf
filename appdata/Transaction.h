#pragma once

class Database;

// One write transaction on a connection. It begins unless a transaction is already open (then it joins
// that one and leaves it to its owner); a transaction it began and that was not committed is rolled back
// when it goes out of scope, so the connection is usable again after a failure.
class Transaction {
public:
    // Throws DatabaseException when "BEGIN;" fails.
    explicit Transaction(Database& database);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    // Throws DatabaseException when "COMMIT;" fails; the transaction is then rolled back by the destructor.
    void commit();

private:
    Database& _database;
    bool _owner = false;
};
