/*
 * Follows a Favorite through two round trips, one through a Buffer and one through the favorites
 * table of an SQLite file. sampleFavorite supplies the record and expectSame compares what went in
 * with what came back. The container tests share a single FavoriteContainer instance, so the
 * fixture picks a fresh path before a test and closes the container after it. Several checks go
 * through sqliteShell, which shows what reached the file and not what the container holds in
 * memory.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/SqliteShell.h"
#include "appdata/Favorite.h"
#include "appdata/FavoriteContainer.h"
#include "appdata/RecordText.h"
#include "basekit/Buffer.h"
#include "basekit/BufferException.h"
#include "support/TempDir.h"

namespace {
Favorite sampleFavorite() {
    Favorite favorite;
    // The percent sign and the apostrophes would spoil a statement assembled by formatting or by
    // plain quoting.
    favorite.setName("Gate 100% O'Neil's");
    favorite.setDescription("desc");
    favorite.setLayout(8);
    for (int32_t i = 0; i < Favorite::kSlots; ++i) {
        // Cameras cycle through 0 to 15: slot 1 gets 1 and slot 63 gets 63 % 16 = 15.
        favorite.setSlotCamera(i, i % 16);
    }
    return favorite;
}

void expectSame(const Favorite& a, const Favorite& b) {
    EXPECT_EQ(idText(a.getId()), idText(b.getId()));
    EXPECT_EQ(a.getName(), b.getName());
    EXPECT_EQ(a.getDescription(), b.getDescription());
    EXPECT_EQ(a.getLayout(), b.getLayout());
    for (int32_t i = 0; i < Favorite::kSlots; ++i) {
        EXPECT_EQ(idText(a.getSlotSite(i)), idText(b.getSlotSite(i))) << i;
        EXPECT_EQ(a.getSlotCamera(i), b.getSlotCamera(i)) << i;
    }
    EXPECT_EQ(idText(a.getGroupId()), idText(b.getGroupId()));
}
} // namespace

TEST(FavoriteTest, BinaryFormRoundTrips) {
    // An empty favorite takes 1322 bytes. The sample adds 18 for its name and 4 for its
    // description, so serialize must stop at 1344.
    EXPECT_EQ(Favorite().getSerializedSize(), 1322);
    const Favorite favorite = sampleFavorite();
    std::vector<uint8_t> bytes(static_cast<size_t>(favorite.getSerializedSize()));
    for (int32_t order : {1, 2}) {
        Buffer out(bytes.data(), static_cast<int32_t>(bytes.size()), order);
        favorite.serialize(out);
        EXPECT_EQ(out.position(), 1322 + 18 + 4);
        Buffer in(bytes.data(), static_cast<int32_t>(bytes.size()), order);
        Favorite copy;
        copy.deserialize(in);
        expectSame(favorite, copy);
    }
    // The vector still holds the form written last, with order 2, so the same order is used here.
    // One byte is withheld, 1343 of 1344.
    Buffer shortBuffer(bytes.data(), static_cast<int32_t>(bytes.size()) - 1, 2);
    Favorite untouched;
    const std::string id = idText(untouched.getId());
    EXPECT_THROW(untouched.deserialize(shortBuffer), BufferException);
    // A read that fails must not leave the record carrying the id found in the buffer.
    EXPECT_EQ(idText(untouched.getId()), id);
}

class FavoriteContainerTest : public ::testing::Test {
protected:
    void SetUp() override { path = dir.file("app.db"); }
    // The instance outlives the fixture, so it is closed here, before the dir member is destroyed.
    void TearDown() override { favorites->close(); }

    TempDir dir;
    std::string path;
    FavoriteContainer* favorites = FavoriteContainer::getInstance();
};

TEST_F(FavoriteContainerTest, FavoritesPersistWithIntegerCameras) {
    favorites->open(path);
    EXPECT_EQ(favorites->rowLimit(), 1000);
    const Favorite favorite = sampleFavorite();
    auto record = std::make_unique<Favorite>(favorite);
    ASSERT_TRUE(favorites->add(record));
    // Reopening forces the records to come from the file instead of from memory.
    favorites->close();
    favorites->open(path);
    ASSERT_EQ(favorites->records().size(), 1u);
    expectSame(favorite, *favorites->find(favorite.getId()));
    // Columns count from one and slots from zero, so cam2 is slot 1 and cam64 is slot 63.
    EXPECT_EQ(sqliteShell(path, "SELECT typeof(cam2), cam2, typeof(cam64), cam64 FROM favorites;"),
              "integer|1|integer|15\n");
    EXPECT_EQ(sqliteShell(path, "SELECT name FROM favorites;"), "Gate 100% O'Neil's\n");
    const std::string schema = sqliteShell(path, ".schema favorites");
    EXPECT_EQ(schema.rfind("CREATE TABLE favorites (id TEXT PRIMARY KEY,name TEXT,description TEXT,"
                           "layout INTEGER NOT NULL,cam1_id TEXT,cam2_id TEXT,",
                           0),
              0u);
    EXPECT_NE(schema.find("cam64_id TEXT,cam1 INTEGER NOT NULL,"), std::string::npos);
    EXPECT_NE(schema.find("cam64 INTEGER NOT NULL,groupId TEXT);\nCREATE UNIQUE INDEX favorites_idx ON "
                          "favorites(id);\n"),
              std::string::npos);
    // 4 leading columns, 64 camera ids, 64 camera numbers and groupId make 133.
    EXPECT_EQ(sqliteShell(path, "SELECT COUNT(*) FROM pragma_table_info('favorites');"), "133\n");
}

TEST_F(FavoriteContainerTest, UpdateOfAnUncachedFavoriteWritesTheTableOnly) {
    favorites->open(path);
    Favorite favorite = sampleFavorite();
    EXPECT_TRUE(favorites->update(favorite));
    // Updating an id the table lacks inserts a row but adds nothing to memory; the record becomes
    // findable after the reopen below.
    EXPECT_EQ(favorites->find(favorite.getId()), nullptr);
    EXPECT_EQ(favorites->rowCount(), 1);
    favorites->close();
    favorites->open(path);
    expectSame(favorite, *favorites->find(favorite.getId()));
    favorite.setName("again");
    EXPECT_TRUE(favorites->update(favorite));
    EXPECT_EQ(favorites->find(favorite.getId())->getName(), "again");
    EXPECT_EQ(favorites->rowCount(), 1);
    EXPECT_TRUE(favorites->remove(favorite));
    EXPECT_FALSE(favorites->remove(favorite));
}

TEST_F(FavoriteContainerTest, ATableWithoutGroupsGainsTheGroupColumn) {
    std::string create =
        "CREATE TABLE favorites (id TEXT PRIMARY KEY,name TEXT,description TEXT,layout INTEGER "
        "NOT NULL";
    std::string values = "'0f8fad5b-d9cb-469f-a165-70867728950e','old','',2";
    for (int i = 1; i <= 64; ++i) {
        create += ",cam" + std::to_string(i) + "_id TEXT";
        values += ",''";
    }
    for (int i = 1; i <= 64; ++i) {
        create += ",cam" + std::to_string(i) + " INTEGER NOT NULL";
        values += "," + std::to_string(i % 4);
    }
    // The column list stays open until here, where the bracket is closed. The row has 4 + 64 + 64
    // = 132 values, because groupId is absent.
    sqliteShell(path, create + "); INSERT INTO favorites VALUES (" + values + ");");
    favorites->open(path);
    EXPECT_TRUE(favorites->hasGroupIdColumn());
    ASSERT_EQ(favorites->records().size(), 1u);
    const Favorite& old = *favorites->records().begin()->second;
    EXPECT_EQ(old.getLayout(), 2);
    // Slot 63 is cam64, written as 64 % 4 = 0, and slot 2 is cam3, written as 3.
    EXPECT_EQ(old.getSlotCamera(63), 0);
    EXPECT_EQ(old.getSlotCamera(2), 3);
    EXPECT_EQ(idText(old.getGroupId()), "00000000-0000-0000-0000-000000000000");
}
