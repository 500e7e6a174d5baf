/*
 * Runs the user table, its cached records and the login against real SQLite files, with and
 * without encryption. The container and the authorizer are obtained through getInstance() and
 * shared by the tests, so each test opens the container on its own path and leaves it closed. Rows
 * are checked from outside through the SQLite shell, and reopening shows that what was written can
 * be read back. Updates and removals made through the container also have to reach the
 * authorizer's copy of the logged-in user.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/SqliteShell.h"
#include "appdata/Authorizer.h"
#include "appdata/CipherAES.h"
#include "appdata/Database.h"
#include "appdata/RecordText.h"
#include "appdata/StoredSecrets.h"
#include "appdata/UserContainer.h"
#include "support/TempDir.h"

namespace {
class UserTest : public ::testing::Test {
protected:
    void SetUp() override { path = dir.file("app.db"); }
    // Runs before the members are destroyed, so the shared container lets go of the database while
    // dir still exists, and the next test can open another path.
    void TearDown() override { users->close(); }

    User* addUser(const std::string& name, const std::string& password, uint32_t authority = kRightLive) {
        auto user = std::make_unique<User>();
        user->setName(name);
        user->setDescription("desc of " + name);
        user->setPassword(password);
        user->setAuthority(authority);
        // Taken before add(), which receives the unique_ptr by reference and may empty it. The
        // tests use this pointer only until the next reopen(), after which they go through
        // records() or the login.
        User* kept = user.get();
        EXPECT_TRUE(users->add(user));
        return kept;
    }
    void reopen(bool encrypted) {
        users->close();
        users->open(path, encrypted);
    }

    TempDir dir;
    std::string path;
    UserContainer* users = UserContainer::getInstance();
    Authorizer* authorizer = Authorizer::getInstance();
};
} // namespace

TEST_F(UserTest, AnEmptyTableReceivesTheDefaultUser) {
    users->open(path, false);
    EXPECT_EQ(sqliteShell(path, ".schema"),
              "CREATE TABLE users (id TEXT PRIMARY KEY,name TEXT,description TEXT,authority INTEGER NOT NULL,"
              "password TEXT);\nCREATE UNIQUE INDEX users_idx ON users(id);\n");
    EXPECT_EQ(users->rowLimit(), 100);
    ASSERT_TRUE(users->addDefaultUser("Administrator"));
    // Refused, since the first call left a user in the table.
    EXPECT_FALSE(users->addDefaultUser("Administrator"));
    // The rights column reads -1 in the shell, and the same row comes back as kAllRights after the
    // reopen below.
    EXPECT_EQ(sqliteShell(path, "SELECT name, description, authority, password FROM users;"),
              "Administrator|Administrator|-1|" + passwordDigest("") + "\n");
    reopen(false);
    EXPECT_EQ(authorizer->login("Administrator", ""), Authorizer::kLoggedIn);
    EXPECT_EQ(authorizer->user().getAuthority(), kAllRights);
    EXPECT_EQ(authorizer->user().getName(), "Administrator");
}

TEST_F(UserTest, LoginResults) {
    users->open(path, false);
    addUser("alice", "wonder", kRightLive | kRightPlayback);
    addUser("bob", "builder");
    EXPECT_EQ(authorizer->login("alice", "wonder"), Authorizer::kLoggedIn);
    EXPECT_TRUE(authorizer->user().hasRight(kRightPlayback));
    EXPECT_FALSE(authorizer->user().hasRight(kRightSetup));
    // Case counts in the password as well as in the name: "Alice" below is an unknown user, not a
    // wrong password.
    EXPECT_EQ(authorizer->login("alice", "Wonder"), Authorizer::kWrongPassword);
    EXPECT_EQ(authorizer->user().getAuthority(), 0u); // each attempt clears the user first
    EXPECT_EQ(authorizer->login("Alice", "wonder"), Authorizer::kUnknownUser);
    EXPECT_EQ(authorizer->login("carol", ""), Authorizer::kUnknownUser);
    // The stored digest itself is no password.
    EXPECT_EQ(authorizer->login("bob", passwordDigest("builder")), Authorizer::kWrongPassword);
}

TEST_F(UserTest, PasswordsAreDigestsInEveryEdition) {
    for (bool encrypted : {false, true}) {
        // A folder for each pass, so that the encrypted pass does not find the plain table of the
        // first one.
        TempDir folder;
        path = folder.file("app.db");
        users->open(path, encrypted);
        User* cached = addUser("alice", "secret");
        EXPECT_EQ(cached->getName(), "alice");
        EXPECT_EQ(cached->getPassword(), passwordDigest("secret"));
        const std::string dump = sqliteShell(path, ".dump users");
        EXPECT_EQ(dump.find("secret"), std::string::npos) << encrypted;
        // Compares two truths: the quoted name must be missing from the dump exactly when the
        // table is encrypted.
        EXPECT_EQ(dump.find("'alice'") == std::string::npos, encrypted) << dump;
        if (encrypted) {
            EXPECT_EQ(sqliteShell(path, "SELECT name FROM users;"),
                      encipherText("alice", CipherAES::defaultKey()) + "\n");
        }
        reopen(encrypted);
        ASSERT_EQ(users->records().size(), 1u);
        EXPECT_EQ(users->records().begin()->second->getName(), "alice");
        EXPECT_EQ(authorizer->login("alice", "secret"), Authorizer::kLoggedIn);
        // Closes before folder goes out of scope at the end of the pass. TearDown() then closes
        // once more, so close() has to bear being called twice.
        users->close();
    }
}

TEST_F(UserTest, UpdateKeepsADigestAndDigestsANewPassword) {
    users->open(path, true);
    User* cached = addUser("alice", "secret");
    // The copy carries the stored digest as its password. update() has to recognise it and keep
    // it; digesting it a second time would lock the user out. The cached record is changed in
    // place, so the pointer from addUser() shows the result.
    User edited(*cached);
    edited.setDescription("changed");
    ASSERT_TRUE(users->update(edited));
    EXPECT_EQ(cached->getPassword(), passwordDigest("secret"));
    EXPECT_EQ(cached->getDescription(), "changed");
    edited.setPassword("0123456789abcdef0123"); // longer than the dialogs allow, still digested
    ASSERT_TRUE(users->update(edited));
    EXPECT_EQ(cached->getPassword(), passwordDigest("0123456789abcdef0123"));
    EXPECT_EQ(cached->getName(), "alice");
    reopen(true);
    EXPECT_EQ(authorizer->login("alice", "0123456789abcdef0123"), Authorizer::kLoggedIn);
}

TEST_F(UserTest, ClearPasswordsOfAnOlderTableStillLogInAndAreRewrittenAsDigests) {
    // Builds the table without the container, since add() would store digests instead of the clear
    // passwords needed here.
    sqliteShell(path,
                "CREATE TABLE users (id TEXT PRIMARY KEY,name TEXT,description TEXT,authority INTEGER NOT "
                "NULL,password TEXT);"
                "INSERT INTO users VALUES ('0f8fad5b-d9cb-469f-a165-70867728950e','old','',256,'1234');"
                "INSERT INTO users VALUES ('1f8fad5b-d9cb-469f-a165-70867728950e','none','',1,'');");
    users->open(path, true); // written without encryption: the names read as stored
    const std::string key = CipherAES::defaultKey();
    // The rows are already rewritten when open() returns, before any login. Sorting by id puts
    // "old" ahead of "none".
    EXPECT_EQ(sqliteShell(path, "SELECT password, name FROM users ORDER BY id;"),
              passwordDigest("1234") + "|" + encipherText("old", key) + "\n" + passwordDigest("") + "|" +
                  encipherText("none", key) + "\n");
    EXPECT_EQ(authorizer->login("old", "1234"), Authorizer::kLoggedIn);
    EXPECT_EQ(authorizer->login("none", ""), Authorizer::kLoggedIn);
    // A second open now meets digests and enciphered names, and must neither digest nor encipher
    // them again.
    reopen(true);
    EXPECT_EQ(authorizer->login("old", "1234"), Authorizer::kLoggedIn);
}

TEST_F(UserTest, TheHundredAndFirstUserIsRefused) {
    {
        // Opening once lets the container create the table that the inserts below need.
        users->open(path, false);
        users->close();
        Database filler;
        filler.open(path, 0, false);
        // One transaction for the hundred inserts; otherwise SQLite would commit each of them
        // separately, which is far slower.
        filler.execute("BEGIN;");
        for (int i = 0; i < 100; ++i) {
            const std::string sql = "INSERT INTO users VALUES ('" + idText(UniqueID()) + "', 'u" +
                                    std::to_string(i) + "', '', 0, '" + passwordDigest("") + "');";
            filler.execute(sql.c_str());
        }
        filler.execute("COMMIT;");
    }
    // The block above has ended, so filler is destroyed before the container opens the same file
    // with its 100 rows.
    users->open(path, false);
    auto user = std::make_unique<User>();
    user->setName("extra");
    EXPECT_FALSE(users->add(user));
    // A refused user stays with the caller, and the next check reads through the pointer.
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->getPassword(), ""); // given back as it was
    EXPECT_EQ(sqliteShell(path, "SELECT COUNT(*) FROM users;"), "100\n");
}

TEST_F(UserTest, TheLoggedInUsersCopyFollowsItsRowAndLosesEveryRightWithIt) {
    users->open(path, false);
    User* alice = addUser("alice", "wonder", kRightLive | kRightSetup);
    User* bob = addUser("bob", "builder");
    ASSERT_EQ(authorizer->login("alice", "wonder"), Authorizer::kLoggedIn);

    // Works on a copy, so that the cached record changes only through update().
    User other = *bob;
    other.setAuthority(kAllRights);
    ASSERT_TRUE(users->update(other));
    EXPECT_EQ(authorizer->user().getAuthority(), kRightLive | kRightSetup) << "another user's row";

    User edited = *alice;
    edited.setName("Alice");
    edited.setAuthority(kRightPlayback);
    ASSERT_TRUE(users->update(edited));
    EXPECT_EQ(authorizer->user().getName(), "Alice");
    EXPECT_EQ(authorizer->user().getAuthority(), kRightPlayback);
    EXPECT_EQ(authorizer->user().getPassword(), passwordDigest("wonder"));

    // remove() is given copies, so it cannot find the record by its address. Removing bob leaves
    // alice's rights as they were; alice and bob must not be used once their rows are gone.
    ASSERT_TRUE(users->remove(other));
    EXPECT_EQ(authorizer->user().getAuthority(), kRightPlayback);
    ASSERT_TRUE(users->remove(edited));
    EXPECT_EQ(authorizer->user().getAuthority(), 0u);
}
