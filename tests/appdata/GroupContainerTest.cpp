/*
 * Runs GroupContainer against a real SQLite file and checks that its memory, its table and the
 * calls to its listener agree, also when a write is refused or fails. The fixture opens the
 * instance for kind 0 on a fresh path and attaches a RecordingListener. Results in the table are
 * mostly read over a separate connection, which sees committed rows alone. The instances outlive
 * the tests, so whatever a test opens or attaches has to be undone at its end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/SqliteShell.h"
#include "appdata/Database.h"
#include "appdata/GroupContainer.h"
#include "appdata/IDatabaseListener.h"
#include "appdata/RecordText.h"
#include "appdata/RowSet.h"
#include "support/DebugCapture.h"
#include "support/TempDir.h"

namespace {
// Names are copied during the call, so the name of a removed group can still be checked once the
// record itself is gone. The cast holds because the listener is attached to a GroupContainer,
// whose records are Group objects.
class RecordingListener : public IDatabaseListener {
public:
    void onTableChanged(int32_t change, const AbstractDatabaseRecord& record) override {
        changes.push_back(change);
        names.push_back(static_cast<const Group&>(record).getName());
    }
    std::vector<int32_t> changes;
    std::vector<std::string> names;
};

class GroupContainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file("app.db");
        groups = GroupContainer::getInstance(0);
        groups->open(path);
        groups->addListener(&listener);
    }
    void TearDown() override {
        // The listener is a member of the fixture, and the container would keep a pointer to it
        // after the fixture is destroyed.
        groups->removeListener(&listener);
        groups->close();
    }

    // On success add takes the record over and leaves the caller's unique_ptr null, so the raw
    // pointer is fetched beforehand. It is valid only as long as the container keeps that record.
    Group* addGroup(const std::string& name) {
        auto group = std::make_unique<Group>();
        group->setName(name);
        Group* kept = group.get();
        EXPECT_TRUE(groups->add(group));
        EXPECT_EQ(group, nullptr);
        return kept;
    }

    TempDir dir;
    std::string path;
    GroupContainer* groups = nullptr;
    RecordingListener listener;
};
} // namespace

TEST_F(GroupContainerTest, OneInstancePerKindOnItsOwnTable) {
    EXPECT_EQ(GroupContainer::getInstance(0), groups);
    GroupContainer* favorites = GroupContainer::getInstance(1);
    EXPECT_NE(favorites, groups);
    EXPECT_EQ(GroupContainer::getInstance(1), favorites);
    EXPECT_EQ(groups->name(), "site_group");
    EXPECT_EQ(favorites->name(), "favorite_group");
    EXPECT_EQ(groups->rowLimit(), 1000);

    // Both containers work on the same file at once, and each creates its own table and index
    // there.
    favorites->open(path);
    EXPECT_EQ(sqliteShell(path, ".schema"),
              "CREATE TABLE site_group (id TEXT PRIMARY KEY,name TEXT);\n"
              "CREATE UNIQUE INDEX site_group_idx ON site_group(id);\n"
              "CREATE TABLE favorite_group (id TEXT PRIMARY KEY,name TEXT);\n"
              "CREATE UNIQUE INDEX favorite_group_idx ON favorite_group(id);\n");
    // The table has columns for id and name alone, so the kind given here is lost once the group
    // is read back.
    auto group = std::make_unique<Group>(Group::kFavoriteGroup);
    group->setName("Entrance");
    ASSERT_TRUE(favorites->add(group));
    favorites->close();
    favorites->open(path);
    ASSERT_EQ(favorites->records().size(), 1u);
    EXPECT_EQ(favorites->records().begin()->second->getKind(), 0); // read back as kind 0
    EXPECT_TRUE(groups->records().empty());
    // TearDown closes only the instance for kind 0, so this one is closed by the test.
    favorites->close();
}

TEST_F(GroupContainerTest, HostileNamesPersistUnchanged) {
    // These cover a percent sign with a non-ASCII letter, a quote that would end an SQL string,
    // format specifiers, and an empty name.
    const std::vector<std::string> names = {"100% Café's", "'; DROP TABLE site_group; --", "%s%d%q", ""};
    for (const std::string& name : names) {
        addGroup(name);
    }
    EXPECT_EQ(listener.changes, std::vector<int32_t>(names.size(), IDatabaseListener::kInserted));
    groups->close();
    groups->open(path);
    EXPECT_EQ(groups->rowCount(), 4);
    // Records are keyed by id, so they do not come back in the order of insertion; a multiset
    // compares the names without regard to order.
    std::multiset<std::string> read;
    for (const auto& [id, group] : groups->records()) {
        EXPECT_EQ(idText(id), idText(group->getId()));
        read.insert(group->getName());
    }
    EXPECT_EQ(read, std::multiset<std::string>(names.begin(), names.end()));
    // A second connection sees the same rows.
    Database other;
    other.open(path, 0, true);
    RowSet rows(other, "SELECT COUNT(*) FROM site_group WHERE name = '100% Café''s';");
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.getInt(0), 1);
}

TEST_F(GroupContainerTest, UpdateRenamesTheCachedGroupAndKeepsItsKind) {
    Group* cached = addGroup("Old");
    cached->setKind(Group::kFavoriteGroup); // as a dialog sets it
    Group edited(*cached);
    edited.setKind(Group::kSiteGroup);
    edited.setName("New");
    edited.setDeleteMembers(true);
    ASSERT_TRUE(groups->update(edited));
    EXPECT_EQ(cached->getName(), "New");
    EXPECT_TRUE(cached->getDeleteMembers());
    // The update carries the name and the delete flag over to the cached record but not the kind:
    // edited says kSiteGroup, and the cached group stays kFavoriteGroup.
    EXPECT_EQ(cached->getKind(), Group::kFavoriteGroup);
    EXPECT_EQ(listener.changes.back(), IDatabaseListener::kUpdated);
    EXPECT_EQ(groups->rowCount(), 1);
    EXPECT_EQ(sqliteShell(path, "SELECT name FROM site_group;"), "New\n");
}

TEST_F(GroupContainerTest, RemoveReportsWhetherARowWent) {
    Group stranger;
    EXPECT_FALSE(groups->remove(stranger)); // empty table
    Group* kept = addGroup("Kept");
    Group* gone = addGroup("Gone");
    EXPECT_FALSE(groups->remove(stranger)); // no such row
    // The two changes come from the two adds; a removal that finds no row is not reported.
    EXPECT_EQ(listener.changes.size(), 2u);
    // The id is copied first because remove is given a reference to the very record the container
    // lets go. After that call gone must not be used.
    const UniqueID goneId = gone->getId();
    EXPECT_TRUE(groups->remove(*gone)); // the cached record itself
    EXPECT_EQ(groups->find(goneId), nullptr);
    EXPECT_EQ(groups->find(kept->getId()), kept);
    EXPECT_EQ(listener.changes.back(), IDatabaseListener::kRemoved);
    EXPECT_EQ(listener.names.back(), "Gone");
    EXPECT_EQ(groups->rowCount(), 1);
    EXPECT_EQ(sqliteShell(path, "SELECT name FROM site_group;"), "Kept\n");
}

TEST_F(GroupContainerTest, AtTheRowLimitTheInsertIsRefusedAndNothingIsDeleted) {
    // The container is closed while another connection fills the table, and counts the rows when
    // it opens again.
    groups->close();
    {
        Database filler;
        filler.open(path, 0, false);
        // One transaction around the 1000 inserts spares a commit, with its disk sync, for each
        // row.
        filler.execute("BEGIN;");
        for (int i = 0; i < 1000; ++i) {
            const std::string sql =
                "INSERT INTO site_group VALUES ('" + idText(UniqueID()) + "', 'g" + std::to_string(i) + "');";
            filler.execute(sql.c_str());
        }
        filler.execute("COMMIT;");
    }
    groups->open(path);
    // 1000 equals the row limit, so the next insert is the first one too many.
    ASSERT_EQ(groups->rowCount(), 1000);
    DebugCapture debug;
    auto extra = std::make_unique<Group>();
    extra->setName("one too many");
    EXPECT_FALSE(groups->add(extra));
    ASSERT_NE(extra, nullptr); // still the caller's
    EXPECT_EQ(extra->getName(), "one too many");
    EXPECT_TRUE(debug.contains("site_group"));
    EXPECT_EQ(groups->rowCount(), 1000);
    EXPECT_EQ(groups->records().size(), 1000u);
    EXPECT_EQ(sqliteShell(path, "SELECT COUNT(*) FROM site_group;"), "1000\n");
    EXPECT_TRUE(listener.changes.empty());
    // Updating an existing group at the limit still works.
    Group edited(*groups->records().begin()->second);
    edited.setName("renamed");
    EXPECT_TRUE(groups->update(edited));
    // Updating a group the table does not hold would add a row: refused as well.
    Group stranger;
    EXPECT_FALSE(groups->update(stranger));
    EXPECT_EQ(sqliteShell(path, "SELECT COUNT(*) FROM site_group;"), "1000\n");
}

TEST_F(GroupContainerTest, AFailedWriteRollsBackAndLeavesTheConnectionUsable) {
    Group* first = addGroup("first");
    // The trigger aborts an insert only when the name is 'bad', so other groups can still be added
    // through the same container.
    sqliteShell(path, "CREATE TRIGGER refuse BEFORE INSERT ON site_group WHEN NEW.name = 'bad' "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    DebugCapture debug;
    auto bad = std::make_unique<Group>();
    bad->setName("bad");
    EXPECT_FALSE(groups->add(bad));
    ASSERT_NE(bad, nullptr);
    EXPECT_TRUE(debug.contains("DatabaseException: refused"));
    EXPECT_EQ(groups->rowCount(), 1);
    EXPECT_EQ(groups->records().size(), 1u);
    // A duplicate id fails on the unique key, the cache keeps the earlier record.
    auto twin = std::make_unique<Group>(*first);
    // The copy shares the id of first. Its name gets past the trigger, so it is the key that stops
    // it.
    twin->setName("twin");
    EXPECT_FALSE(groups->add(twin));
    EXPECT_EQ(first->getName(), "first");
    // No transaction was left open: the next write commits and another connection sees it.
    addGroup("second");
    EXPECT_EQ(sqliteShell(path, "SELECT name FROM site_group ORDER BY name;"), "first\nsecond\n");
    // Only "first" and "second" were reported; the two failed adds told the listener nothing.
    EXPECT_EQ(listener.changes.size(), 2u);
}

TEST_F(GroupContainerTest, DropEmptiesAndRecreatesTheTable) {
    addGroup("a");
    addGroup("b");
    groups->drop();
    EXPECT_EQ(groups->rowCount(), 0);
    EXPECT_EQ(sqliteShell(path, "SELECT COUNT(*) FROM site_group;"), "0\n");
    // The add succeeds without a reopen, because drop leaves an empty table in place.
    addGroup("c");
    EXPECT_EQ(groups->rowCount(), 1);
}

TEST_F(GroupContainerTest, GroupIdColumnIsAddedOnce) {
    EXPECT_FALSE(groups->hasGroupIdColumn());
    EXPECT_TRUE(groups->addGroupIdColumn());
    EXPECT_TRUE(groups->hasGroupIdColumn());
    EXPECT_FALSE(groups->addGroupIdColumn());
    // SQLite appends the text of an added column to the stored statement, hence the space before
    // groupId and the missing type.
    EXPECT_EQ(sqliteShell(path, ".schema site_group"),
              "CREATE TABLE site_group (id TEXT PRIMARY KEY,name TEXT, groupId);\n"
              "CREATE UNIQUE INDEX site_group_idx ON site_group(id);\n");
}

TEST_F(GroupContainerTest, AFailedOpenLeavesTheContainerClosedAndEmpty) {
    addGroup("a");
    DebugCapture debug;
    // The container still has the first file open with one record. The failed open must drop both
    // and not fall back to the earlier state.
    groups->open(dir.file("no/such/folder/app.db"));
    EXPECT_FALSE(groups->isOpen());
    EXPECT_TRUE(groups->records().empty());
    EXPECT_TRUE(debug.contains("DatabaseException"));
    auto group = std::make_unique<Group>();
    // On a closed container add reports failure by its result and throws nothing to the caller.
    EXPECT_FALSE(groups->add(group));
}
