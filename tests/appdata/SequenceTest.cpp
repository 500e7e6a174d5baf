/*
 * Checks how sequences are edited in memory and how they are kept in SQLite. SequencesContainer
 * stores a whole SequenceGroup in one row with 64 fixed positions, so a group read back has 64
 * entries with the unused ones marked empty. The SequenceGroup tests therefore look at how adding
 * and removing treat such empty entries. SequenceContainer holds one list, a row per element, and
 * replaces it as a whole or not at all. Both are shared instances that the fixture closes after
 * each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/SqliteShell.h"
#include "appdata/RecordText.h"
#include "appdata/SequenceContainer.h"
#include "appdata/SequencesContainer.h"
#include "support/DebugCapture.h"
#include "support/TempDir.h"

namespace {
SequenceGroup groupWith(int32_t entries) {
    SequenceGroup group;
    group.setName("Round 100% d'or");
    group.setTime(30);
    for (int32_t i = 0; i < entries; ++i) {
        // Even positions become sites and odd ones favorites, each with an id of its own. More
        // than 64 entries would fail here, as a group takes no more.
        EXPECT_TRUE(group.addEntry({i % 2 ? kSequenceFavorite : kSequenceSite, UniqueID()}));
    }
    return group;
}
} // namespace

TEST(SequenceGroupTest, AddEntryFillsTheFirstEmptyPositionOfAFullGroup) {
    SequenceGroup group = groupWith(64);
    const UniqueID target;
    EXPECT_FALSE(group.addEntry({kSequenceSite, target}));
    EXPECT_EQ(group.getEntries().size(), 64u);
    EXPECT_EQ(group.countEntries(), 64);
    group = groupWith(3);
    // Padding with empty entries gives the group the shape it has after being read from the table:
    // used entries first, empty ones behind.
    while (group.getEntries().size() < 64) {
        group.addEntry({kSequenceEmpty, UniqueID()});
    }
    EXPECT_EQ(group.countEntries(), 3);
    EXPECT_TRUE(group.addEntry({kSequenceFavorite, target}));
    // Positions 0 to 2 are in use, so index 3 is the first empty one. The entry replaces it and
    // the group does not grow.
    EXPECT_EQ(group.getEntries()[3].target, target);
    EXPECT_EQ(group.getEntries()[3].type, kSequenceFavorite);
    EXPECT_EQ(group.countEntries(), 4);
    // After a removal from a read group of 64 the next entry still goes before the empty ones.
    ASSERT_TRUE(group.removeEntry(0, group.getEntries()[0].target));
    // The removal moved the rest down: 63 entries, of which 0 to 2 are used. The new one takes
    // index 3, so the size stays 63 although there is room to append.
    EXPECT_TRUE(group.addEntry({kSequenceSite, target}));
    EXPECT_EQ(group.getEntries()[3].type, kSequenceSite);
    EXPECT_EQ(group.getEntries().size(), 63u);
}

TEST(SequenceGroupTest, RemoveEntryByIndexOrFirstTarget) {
    SequenceGroup group = groupWith(8);
    const UniqueID seventh = group.getEntries()[7].target;
    const UniqueID second = group.getEntries()[1].target;
    EXPECT_TRUE(group.removeEntry(7, second)); // entry 7 is not that target: the first match goes
    EXPECT_EQ(group.getEntries().size(), 7u);
    // With index 1 gone, the entry that was at 7 has moved to 6.
    EXPECT_EQ(group.getEntries()[6].target, seventh);
    EXPECT_FALSE(group.removeEntry(0, UniqueID()));
    EXPECT_TRUE(group.removeEntry(6, seventh));
    EXPECT_EQ(group.getEntries().size(), 6u);
    // An index beyond the end is no error; the entry is then looked up by its target.
    EXPECT_TRUE(group.removeEntry(99, group.getEntries()[0].target));
}

class SequenceTablesTest : public ::testing::Test {
protected:
    void SetUp() override { path = dir.file("app.db"); }
    void TearDown() override {
        single->close();
        groups->close();
    }

    TempDir dir;
    std::string path;
    SequenceContainer* single = SequenceContainer::getInstance();
    SequencesContainer* groups = SequencesContainer::getInstance();
};

TEST_F(SequenceTablesTest, AGroupIsStoredWithAllSixtyFourPositions) {
    groups->open(path);
    const SequenceGroup group = groupWith(3);
    auto record = std::make_unique<SequenceGroup>(group);
    ASSERT_TRUE(groups->add(record));
    // type3 is the third entry, a site, stored as 0. type4 and type64 are unused positions, stored
    // as 100.
    EXPECT_EQ(sqliteShell(path, "SELECT type3, type4, type64, time, name FROM sequences_group;"),
              "0|100|100|30|Round 100% d'or\n");
    groups->close();
    groups->open(path);
    const SequenceGroup& read = *groups->find(group.getId());
    ASSERT_EQ(read.getEntries().size(), 64u);
    EXPECT_EQ(read.countEntries(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read.getEntries()[i].target, group.getEntries()[i].target);
        EXPECT_EQ(read.getEntries()[i].type, group.getEntries()[i].type);
    }
    EXPECT_EQ(read.getName(), group.getName());
    EXPECT_EQ(read.getTime(), 30);
    const std::string schema = sqliteShell(path, ".schema sequences_group");
    EXPECT_EQ(
        schema.rfind("CREATE TABLE sequences_group (id TEXT PRIMARY KEY,name TEXT,time INTEGER NOT NULL,"
                     "target1_id TEXT,",
                     0),
        0u);
    EXPECT_NE(schema.find("target64_id TEXT,type1 INTEGER NOT NULL,"), std::string::npos);
    EXPECT_NE(
        schema.find("type64 INTEGER NOT NULL);\nCREATE UNIQUE INDEX sequences_idx ON sequences_group(id);"),
        std::string::npos);
    // id, name and time plus 64 targets and 64 types make 131.
    EXPECT_EQ(sqliteShell(path, "SELECT COUNT(*) FROM pragma_table_info('sequences_group');"), "131\n");
}

TEST_F(SequenceTablesTest, TheSingleListIsReplacedAsAWholeAndKeepsItsOrder) {
    single->open(path);
    EXPECT_EQ(sqliteShell(path, ".schema sequences"),
              "CREATE TABLE sequences (id TEXT PRIMARY KEY,type INTEGER NOT NULL,target_id TEXT);\n"
              "CREATE UNIQUE INDEX sequence_idx ON sequences(id);\n");
    std::vector<Sequence> list;
    for (int32_t i = 0; i < 5; ++i) {
        // The types alternate between 0 and 1, so a list that came back in another order would
        // show in the types as well as in the targets.
        list.emplace_back(i % 2, UniqueID());
    }
    ASSERT_TRUE(single->replaceAll(list));
    single->close();
    single->open(path);
    std::vector<Sequence> read;
    single->getAll(read);
    ASSERT_EQ(read.size(), 5u);
    for (size_t i = 0; i < read.size(); ++i) {
        // The table has no column for the position, so the order of the list rests on the order in
        // which its rows were inserted.
        EXPECT_EQ(read[i].getTarget(), list[i].getTarget());
        EXPECT_EQ(read[i].getType(), list[i].getType());
    }
    EXPECT_EQ(sqliteShell(path, "SELECT typeof(type) FROM sequences LIMIT 1;"), "integer\n");
    // An empty list is a valid replacement and clears both table and memory.
    ASSERT_TRUE(single->replaceAll({}));
    EXPECT_TRUE(single->sequences().empty());
    EXPECT_EQ(single->rowCount(), 0);
    EXPECT_EQ(sqliteShell(path, "SELECT COUNT(*) FROM sequences;"), "0\n");
}

TEST_F(SequenceTablesTest, AFailedReplacementKeepsTheOldListInTableAndMemory) {
    single->open(path);
    const std::vector<Sequence> old = {Sequence(kSequenceSite, UniqueID()),
                                       Sequence(kSequenceFavorite, UniqueID())};
    ASSERT_TRUE(single->replaceAll(old));
    // The same row twice violates the table's key halfway through.
    const Sequence twice(kSequenceSite, UniqueID());
    DebugCapture debug;
    // Copies of a Sequence share its id. The first two rows go in and the third breaks the key,
    // after the old list has had to make way, so the old rows return only if the whole transaction
    // is rolled back.
    EXPECT_FALSE(single->replaceAll({Sequence(kSequenceSite, UniqueID()), twice, twice}));
    EXPECT_TRUE(debug.contains("DatabaseException"));
    ASSERT_EQ(single->sequences().size(), 2u);
    EXPECT_EQ(single->sequences()[1].getTarget(), old[1].getTarget());
    EXPECT_EQ(single->rowCount(), 2);
    // Sorting by rowid gives the order of insertion, so this checks the order of the old list as
    // well as its contents.
    EXPECT_EQ(sqliteShell(path, "SELECT target_id FROM sequences ORDER BY rowid;"),
              idText(old[0].getTarget()) + "\n" + idText(old[1].getTarget()) + "\n");
    // The connection is usable again.
    EXPECT_TRUE(single->replaceAll({twice}));
    EXPECT_EQ(sqliteShell(path, "SELECT COUNT(*) FROM sequences;"), "1\n");
}
