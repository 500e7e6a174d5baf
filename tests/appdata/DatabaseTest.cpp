/*
 * Runs the SQLite wrapper against a real file: Database for the connection, FormatableSQL for
 * building texts, RowSet for reading, Statement for bound parameters and Transaction for a scope
 * that rolls back. The fixture opens a new database with one stored setting for each test, and the
 * tests count from that row. Errors take two ways through these classes: execute and the
 * constructors throw a DatabaseException with code, message and text, while tryExecute returns
 * false.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include <sqlite3.h>

#include "appdata/Database.h"
#include "appdata/DatabaseException.h"
#include "appdata/FormatableSQL.h"
#include "appdata/RowSet.h"
#include "appdata/Statement.h"
#include "appdata/Transaction.h"
#include "support/TempDir.h"

namespace {
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.open(dir.file("test.db"), 5000, false);
        db.execute(
            "CREATE TABLE setup(key text NOT NULL COLLATE NOCASE,value NOT NULL DEFAULT '',UNIQUE(key));");
        // The one stored key. The unique constraint on it is what the tests run into when they
        // insert it again, and totals later in the file include this row.
        db.execute("INSERT INTO setup VALUES ('display/Font', 1);");
    }

    // Gives the first column of the first row as a number, which suits COUNT queries and look-ups
    // of a single value.
    int32_t count(const char* sql) {
        RowSet rows(db, sql);
        EXPECT_TRUE(rows.next());
        return rows.getInt(0);
    }

    // Declared before db and therefore destroyed after it, so the connection object is gone before
    // the directory object.
    TempDir dir;
    Database db;
};
} // namespace

TEST_F(DatabaseTest, ConstraintViolationIsToleratedOnlyWithASettingKey) {
    const char* insert = "INSERT INTO setup VALUES ('display/Font', 2);";
    // The key passed along is stored in setup, so the violation counts as a setting that is kept,
    // not as an error.
    EXPECT_NO_THROW(db.execute(insert, "display/Font"));
    // Neither key is stored. The second is the beginning of the stored one, so a match on a part
    // must not be enough.
    for (const char* key : {"", "d"}) {
        try {
            db.execute(insert, key);
            // FAIL leaves the test by a return, not by an exception, so the catch below does not
            // swallow it.
            FAIL() << "violation with key '" << key << "' was tolerated";
        } catch (const DatabaseException& e) {
            EXPECT_EQ(e.getCode(), SQLITE_CONSTRAINT);
            EXPECT_STREQ(e.getExtra(), insert);
            EXPECT_STREQ(e.getClassName(), "DatabaseException");
            EXPECT_NE(std::string(e.getMessage()).find("UNIQUE"), std::string::npos);
        }
        EXPECT_FALSE(db.tryExecute(insert, key));
    }
    EXPECT_TRUE(db.tryExecute(insert, "display/Font"));
    // Tolerated means that the insert did nothing: the value is still 1, not 2.
    EXPECT_EQ(count("SELECT value FROM setup WHERE key='display/Font';"), 1);
}

TEST_F(DatabaseTest, OtherConstraintFailuresAreNeverTolerated) {
    // RAISE(ABORT) also ends with a constraint error. The key is stored, so this case shows that
    // the error's primary code and a stored key together are not enough to pass it over.
    db.execute("CREATE TRIGGER refuse BEFORE UPDATE ON setup BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const char* update = "UPDATE setup SET value=5 WHERE key='display/Font'";
    EXPECT_THROW(db.execute(update, "display/Font"), DatabaseException);
    EXPECT_FALSE(db.tryExecute(update, "display/Font"));
    // A unique-key violation by a key that is not stored is no kept setting either.
    db.execute("CREATE TABLE other (key TEXT UNIQUE);");
    db.execute("INSERT INTO other VALUES ('x/Other');");
    // The key stands in the table other but not in setup, and the violation is reported.
    EXPECT_FALSE(db.tryExecute("INSERT INTO other VALUES ('x/Other');", "x/Other"));
}

TEST_F(DatabaseTest, TableNamesListTablesAndViewsWithoutSqlitesOwn) {
    db.execute("CREATE VIEW v1 AS SELECT * FROM setup;");
    db.execute("CREATE TABLE sqliteXtable (a);"); // matches 'sqlite_%': the underscore is any one character
    db.execute("CREATE TEMP TABLE scratch (a);");
    db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT);"); // makes sqlite_sequence
    std::set<std::string> names;
    db.tableNames(names);
    // The temporary table and the view are listed. The table sqliteXtable is absent because of the
    // wildcard, just as sqlite_sequence is, so a table of our own with such a name would not show
    // up either.
    EXPECT_EQ(names, (std::set<std::string>{"scratch", "setup", "t", "v1"}));
}

TEST_F(DatabaseTest, QuotedTextsStayDataAndPlainTextsStayUnchanged) {
    // %q doubles the quote but does not add the outer ones, which the format has to bring itself;
    // %s passes the text on as it is.
    FormatableSQL quoted("'%q'", "O'Brien");
    EXPECT_STREQ(quoted.getString(), "'O''Brien'");
    FormatableSQL plain("%s", "O'Brien");
    EXPECT_STREQ(plain.getString(), "O'Brien");
    FormatableSQL none;
    // Without a format there is no text at all: the pointer is null, not an empty string.
    EXPECT_EQ(none.getString(), nullptr);

    // The texts hold a quote that would end the literal, a second command, and percent signs that
    // must not be taken for a format when they arrive as arguments.
    const char* hostile[] = {"100% Café's", "'; DROP TABLE setup; --", "%d%s%q"};
    for (const char* text : hostile) {
        FormatableSQL insert("INSERT INTO setup VALUES ('%q', '%q');", text, text);
        db.execute(insert.getString());
        FormatableSQL select("SELECT value FROM setup WHERE key='%q';", text);
        RowSet rows(db, select.getString());
        ASSERT_TRUE(rows.next()) << text;
        EXPECT_EQ(rows.getString(0), text);
    }
    // One row from the fixture and three from the loop; the count also shows that the table was
    // not dropped.
    EXPECT_EQ(count("SELECT COUNT(*) FROM setup;"), 4);
}

TEST_F(DatabaseTest, RowSetEndsKeepsStatementAndCanQueryAgain) {
    RowSet rows(db, "SELECT key FROM setup;");
    EXPECT_TRUE(rows.next());
    EXPECT_EQ(rows.getString(0), "display/Font");
    EXPECT_FALSE(rows.next());
    // Running out of rows does not release the statement; close does, and the column count falls
    // to 0. The same RowSet can then take a new query.
    EXPECT_EQ(rows.columnCount(), 1); // still prepared
    rows.close();
    EXPECT_EQ(rows.columnCount(), 0);
    rows.query("SELECT NULL, 7;");
    ASSERT_TRUE(rows.next());
    // A NULL column can be told from an empty text by getText alone, since getString makes both an
    // empty string.
    EXPECT_EQ(rows.getText(0), nullptr);
    EXPECT_EQ(rows.getString(0), "");
    EXPECT_EQ(rows.getInt(1), 7);
}

TEST_F(DatabaseTest, ColumnsOfAnUnsteppedQuery) {
    // No row has to match and next is not called: the column names are known once the query is
    // prepared.
    FormatableSQL sql("SELECT * FROM %q WHERE rowid = 0;", "setup");
    RowSet rows(db, sql.getString());
    ASSERT_EQ(rows.columnCount(), 2);
    EXPECT_STREQ(rows.columnName(0), "key");
    EXPECT_STREQ(rows.columnName(1), "value");
}

TEST_F(DatabaseTest, FailedQueriesThrowWithTheirText) {
    const char* bad = "SELECT * FROM missing;";
    try {
        // The query already fails in the constructor, before a first call of next.
        RowSet rows(db, bad);
        FAIL();
    } catch (const DatabaseException& e) {
        EXPECT_EQ(e.getCode(), SQLITE_ERROR);
        EXPECT_STREQ(e.getExtra(), bad);
        EXPECT_STREQ(e.getMessage(), "no such table: missing");
    }
    EXPECT_THROW(Statement(db, bad), DatabaseException);
    // The connection is still usable.
    EXPECT_EQ(count("SELECT COUNT(*) FROM setup;"), 1);
}

TEST_F(DatabaseTest, StatementBindsByPositionAndName) {
    // The zero at the front would end a text at once, so the blob must keep the length it was
    // given.
    const uint8_t bytes[] = {0, 1, 2, 0xFF};
    Statement insert(db, "INSERT INTO setup VALUES (:key, :value);");
    EXPECT_EQ(insert.bindText(":key", "blob"), SQLITE_OK);
    EXPECT_EQ(insert.bindBlob(":value", bytes, 4), SQLITE_OK);
    // Binding reports SQLite's code and does not throw. An unknown name changes nothing, and the
    // insert below still runs with its two real parameters.
    EXPECT_EQ(insert.bindInt(":missing", 3), SQLITE_RANGE);
    insert.execute();
    RowSet rows(db, "SELECT value FROM setup WHERE key='blob';");
    ASSERT_TRUE(rows.next());
    ASSERT_EQ(rows.getBytes(0), 4);
    EXPECT_EQ(std::memcmp(rows.getBlob(0), bytes, 4), 0);

    Statement again(db, "INSERT INTO setup VALUES (?, ?);");
    again.bindText(1, "blob");
    again.bindInt(2, 1);
    EXPECT_FALSE(again.tryExecute()); // unique key; the statement is finalised
    // The first call failed on the unique key; this one fails because the statement is no longer
    // there, so a retry needs a new Statement.
    EXPECT_FALSE(again.tryExecute());
    Statement third(db, "INSERT INTO setup VALUES (?, ?);");
    // The second parameter stays unbound and is therefore NULL, which the value column refuses,
    // and the key is a duplicate as well. Either way the code is SQLITE_CONSTRAINT.
    third.bindText(1, "blob");
    try {
        third.execute();
        FAIL();
    } catch (const DatabaseException& e) {
        EXPECT_EQ(e.getCode(), SQLITE_CONSTRAINT);
    }
}

TEST_F(DatabaseTest, ClosedDatabaseRunsNothing) {
    Database closed;
    EXPECT_FALSE(closed.isOpen());
    EXPECT_THROW(closed.execute("SELECT 1;"), DatabaseException);
    // A stored key excuses a kept setting, not a missing connection.
    EXPECT_FALSE(closed.tryExecute("SELECT 1;", "display/Font"));
    EXPECT_THROW(RowSet(closed, "SELECT 1;"), DatabaseException);
    EXPECT_THROW(Statement(closed, "SELECT 1;"), DatabaseException);
    closed.close(); // closing a closed database does nothing
}

TEST_F(DatabaseTest, OpenFailureNamesThePathAndLeavesItClosed) {
    Database other;
    // SQLite creates a missing file but not its directories, so this open fails. The exception's
    // extra text is the path here, where a failed query puts its SQL.
    const std::string path = dir.file("missing/sub/x.db");
    try {
        other.open(path, 0, false);
        FAIL();
    } catch (const DatabaseException& e) {
        EXPECT_EQ(e.getCode(), SQLITE_CANTOPEN);
        EXPECT_EQ(std::string(e.getExtra()), path);
    }
    EXPECT_FALSE(other.isOpen());
    // The directory exists this time, so a writable open could have created the file.
    EXPECT_THROW(other.open(dir.file("absent.db"), 0, true), DatabaseException); // read-only creates nothing
}

TEST_F(DatabaseTest, ReadOnlyConnectionSeesDataAndRefusesWrites) {
    Database reader;
    // A second connection to the file that db still holds open; it sees the row the fixture wrote.
    reader.open(dir.file("test.db"), 0, true);
    RowSet rows(reader, "SELECT value FROM setup WHERE key='DISPLAY/FONT';"); // keys compare without case
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.getInt(0), 1);
    EXPECT_THROW(reader.execute("DELETE FROM setup;"), DatabaseException);
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted) {
    {
        Transaction transaction(db);
        EXPECT_TRUE(db.inTransaction());
        db.execute("INSERT INTO setup VALUES ('a', 1);");
    }
    // The scope ended without a commit, so the row is gone and the count is back at the fixture's
    // one.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(count("SELECT COUNT(*) FROM setup;"), 1);
    {
        Transaction outer(db);
        db.execute("INSERT INTO setup VALUES ('a', 1);");
        {
            Transaction inner(db); // joins the outer transaction
            db.execute("INSERT INTO setup VALUES ('b', 1);");
            inner.commit();
        }
        // The inner commit does not end the transaction. It stays open until the outer one
        // commits, and then both rows are stored, which with the fixture's row makes 3.
        EXPECT_TRUE(db.inTransaction());
        outer.commit();
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(count("SELECT COUNT(*) FROM setup;"), 3);
}
