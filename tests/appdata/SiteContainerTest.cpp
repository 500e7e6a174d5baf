/*
 * Exercises the container that keeps Site records both in a cache and in the sites table of a
 * SQLite file. A site handed to add is written to the table and then owned by the cache; find
 * answers from the cache, while the column helper reads the row straight from the file. Reopening
 * forces the records to be read from the table again, which separates stored fields from run-time
 * ones. The tests also compare how the normal and the protected mode keep accounts, and how an
 * older table is extended on opening.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SiteCompare.h"
#include "support/SqliteShell.h"
#include "appdata/CipherAES.h"
#include "appdata/RecordText.h"
#include "appdata/SiteContainer.h"
#include "appdata/StoredSecrets.h"
#include "support/DebugCapture.h"
#include "support/TempDir.h"

namespace {
class SiteContainerTest : public ::testing::Test {
protected:
    // Chooses just the path. The tests open the container themselves, since they need different
    // modes or keys, or a table made beforehand.
    void SetUp() override { path = dir.file("app.db"); }
    void TearDown() override { sites->close(); }

    // Adds the site; answers the cached record.
    Site* add(const Site& site) {
        auto record = std::make_unique<Site>(site);
        // Taken before the call, because a successful add moves the record out of the unique_ptr.
        // The pointer holds while the container keeps the record, so it must be fetched again with
        // find after a reopen.
        Site* kept = record.get();
        EXPECT_TRUE(sites->add(record));
        return kept;
    }
    void reopen(bool encrypt) {
        sites->close();
        sites->open(path, encrypt);
    }
    // Gives the raw column text with a newline at the end, before any deciphering by the
    // container.
    std::string column(const Site& site, const char* name) {
        return sqliteShell(path, std::string("SELECT ") + name + " FROM sites WHERE id='" +
                                     idText(site.getId()) + "';");
    }

    TempDir dir;
    std::string path;
    SiteContainer* sites = SiteContainer::getInstance();
};
} // namespace

TEST_F(SiteContainerTest, SchemaIsTheSitesTable) {
    sites->open(path, false);
    EXPECT_EQ(sites->rowLimit(), 3000);
    // SQLite appends a column added by ALTER TABLE to the kept statement after a comma and a
    // space, which is why groupId looks different from the columns before it.
    EXPECT_EQ(
        sqliteShell(path, ".schema"),
        "CREATE TABLE sites (id TEXT PRIMARY KEY,name TEXT,address TEXT,description TEXT,mac TEXT,"
        "live_port INTEGER NOT NULL,playback_port INTEGER NOT NULL,setup_port INTEGER NOT NULL,user TEXT,"
        "password TEXT,auto_login INTEGER NOT NULL,layout INTEGER NOT NULL,camera_count INTEGER NOT NULL,"
        "audio_count INTEGER NOT NULL,sensor_count INTEGER NOT NULL,alarm_count INTEGER NOT NULL,"
        "cam1 TEXT,cam2 TEXT,cam3 TEXT,cam4 TEXT,cam5 TEXT,cam6 TEXT,cam7 TEXT,cam8 TEXT,cam9 TEXT,"
        "cam10 TEXT,cam11 TEXT,cam12 TEXT,cam13 TEXT,cam14 TEXT,cam15 TEXT,cam16 TEXT, groupId TEXT);\n"
        "CREATE UNIQUE INDEX sites_idx ON sites(id);\n");
}

TEST_F(SiteContainerTest, StoredFieldsSurviveReopeningAndRunTimeFieldsAreNotStored) {
    sites->open(path, false);
    const Site site = sampleSite();
    add(site);
    reopen(false);
    ASSERT_EQ(sites->records().size(), 1u);
    const Site& read = *sites->find(site.getId());
    expectSameStoredFields(site, read);
    // The sample has connected cameras and status -7 for camera 0, so the empty mask and the 0
    // show that these fields were not read back.
    EXPECT_TRUE(read.getConnectedCameras().isEmpty());
    EXPECT_EQ(read.getCameraStatus(0), 0);
    EXPECT_EQ(read.getRemoteDescription(), "");
    EXPECT_EQ(column(site, "name"), "Lobby 100% O'Brien\n");
    EXPECT_EQ(column(site, "description"), "'; DROP TABLE sites; --\n");
    // The columns count from 1 and the cameras from 0, so camera 5 is in cam6.
    EXPECT_EQ(column(site, "cam6"), "Cam\xC3\xA9 5 50%\n");
}

TEST_F(SiteContainerTest, PasswordsAreNeverStoredInTheClear) {
    sites->open(path, false);
    Site site = sampleSite();
    site.setCredentials("operator", false, "1234");
    Site* cached = add(site);
    // The cached record keeps the readable password; just the column is enciphered.
    EXPECT_EQ(cached->getPassword(), "1234");
    EXPECT_EQ(column(site, "user"), "operator\n");
    // Comparing with a fresh encipherText works because the same text and key give the same result
    // each time. The expected key is also the one used when open gets no key.
    EXPECT_EQ(column(site, "password"), encipherText("1234", CipherAES::defaultKey()) + "\n");
    reopen(false);
    EXPECT_EQ(sites->find(site.getId())->getPassword(), "1234"); // recoverable for the recorder login
    // A table written by an earlier version with the password in the clear still reads.
    sqliteShell(path, "UPDATE sites SET password='legacy';");
    reopen(false);
    EXPECT_EQ(sites->find(site.getId())->getPassword(), "legacy");
    // The key is the setting's: another key cannot recover what the first one stored.
    Site other = sampleSite();
    other.setCredentials("u", false, "secret");
    add(other);
    // reopen can't be used here, as it has no way to pass a key.
    sites->close();
    sites->open(path, false, "another key");
    EXPECT_NE(sites->find(other.getId())->getPassword(), "secret");
}

TEST_F(SiteContainerTest, ProtectedModeDigestsThePasswordAndEnciphersTheUserOfAutoLoginSites) {
    sites->open(path, true);
    Site site = sampleSite();
    site.setCredentials("admin", true, "1234");
    Site* cached = add(site);
    const std::string digest = passwordDigest("1234");
    EXPECT_EQ(cached->getUser(), "admin");
    // In protected mode the cached password becomes the digest too, but the user stays readable in
    // the cache and is enciphered in the column alone.
    EXPECT_EQ(cached->getPassword(), digest);
    EXPECT_EQ(column(site, "password"), digest + "\n");
    EXPECT_EQ(column(site, "user"), encipherText("admin", CipherAES::defaultKey()) + "\n");
    reopen(true);
    cached = sites->find(site.getId());
    EXPECT_EQ(cached->getUser(), "admin");
    EXPECT_EQ(cached->getPassword(), digest);

    // Updating the record that holds the digest keeps the digest; a new password is digested.
    Site edited(*cached);
    // Digesting again would store the digest of the digest, which no longer matches the password.
    // The container therefore has to tell a digest from a new password.
    EXPECT_TRUE(sites->update(edited));
    EXPECT_EQ(column(site, "password"), digest + "\n");
    edited.setPassword("5678");
    EXPECT_TRUE(sites->update(edited));
    // update changes the cached record in place, so the pointer fetched before it already shows
    // the new digest.
    EXPECT_EQ(cached->getPassword(), passwordDigest("5678"));
    EXPECT_EQ(column(site, "password"), passwordDigest("5678") + "\n");

    // Adding a record that holds a digest already keeps it, so that the site still logs in.
    Site copy(*cached);
    // The copy carries the original's id, which is the primary key, so without a new one the add
    // would be refused.
    copy.setId(UniqueID());
    EXPECT_EQ(add(copy)->getPassword(), passwordDigest("5678"));

    // Without autoLogin the account is kept recoverable.
    Site manual = sampleSite();
    manual.setCredentials("guest", false, "pw");
    add(manual);
    // The mode alone does not decide the form: with autoLogin off the user is stored as typed even
    // in protected mode.
    EXPECT_EQ(column(manual, "user"), "guest\n");
    reopen(true);
    EXPECT_EQ(sites->find(manual.getId())->getPassword(), "pw");
}

TEST_F(SiteContainerTest, DuplicateIdIsRefusedAndTheCacheKeepsTheFirstRecord) {
    sites->open(path, false);
    Site* first = add(sampleSite());
    // Copying the record copies its id, which is what makes this add collide.
    auto twin = std::make_unique<Site>(*first);
    twin->setName("twin");
    twin->setCredentials("x", false, "y");
    DebugCapture debug;
    EXPECT_FALSE(sites->add(twin));
    // A refused add must leave the record with the caller. This is an ASSERT because the next line
    // uses the pointer.
    ASSERT_NE(twin, nullptr);
    // The password must also be readable again, not left in the form prepared for the table.
    EXPECT_EQ(twin->getPassword(), "y");
    EXPECT_STREQ(first->getName(), "Lobby 100% O'Brien");
    EXPECT_TRUE(debug.contains("UNIQUE constraint failed"));
    EXPECT_EQ(sites->rowCount(), 1);
}

TEST_F(SiteContainerTest, UpdateAndRemove) {
    sites->open(path, false);
    // A new site gets its own id, so there is nothing to remove and the answer is false.
    Site stranger;
    EXPECT_FALSE(sites->remove(stranger));
    Site* cached = add(sampleSite());
    Site edited(*cached);
    edited.setName("renamed");
    edited.setConnectedCameras(BitMask32(3));
    EXPECT_TRUE(sites->update(edited));
    EXPECT_STREQ(cached->getName(), "renamed");
    EXPECT_EQ(cached->getConnectedCameras().getFlags(), 3u); // run-time fields are copied too
    // A site that is not cached is written to the table only.
    Site uncached = sampleSite();
    // The id has no row yet, so update has to insert one. The row count rises to 2 although find
    // knows nothing of the site.
    EXPECT_TRUE(sites->update(uncached));
    EXPECT_EQ(sites->find(uncached.getId()), nullptr);
    EXPECT_EQ(sites->rowCount(), 2);
    // The record is matched by id, so a copy will do. The cached pointer must not be used after
    // this.
    EXPECT_TRUE(sites->remove(edited));
    EXPECT_EQ(sites->find(edited.getId()), nullptr);
    EXPECT_EQ(sites->rowCount(), 1);
    EXPECT_EQ(sqliteShell(path, "SELECT COUNT(*) FROM sites;"), "1\n");
}

TEST_F(SiteContainerTest, ATableWithoutGroupsGainsTheGroupColumn) {
    // Builds the table without groupId before the container opens it. The row has a NULL address,
    // a clear password and the titles a to p, so camera 15 reads p.
    sqliteShell(
        path, "CREATE TABLE sites (id TEXT PRIMARY KEY,name TEXT,address TEXT,description TEXT,mac TEXT,"
              "live_port INTEGER NOT NULL,playback_port INTEGER NOT NULL,setup_port INTEGER NOT NULL,"
              "user TEXT,password TEXT,auto_login INTEGER NOT NULL,layout INTEGER NOT NULL,"
              "camera_count INTEGER NOT NULL,audio_count INTEGER NOT NULL,sensor_count INTEGER NOT NULL,"
              "alarm_count INTEGER NOT NULL,cam1 TEXT,cam2 TEXT,cam3 TEXT,cam4 TEXT,cam5 TEXT,cam6 TEXT,"
              "cam7 TEXT,cam8 TEXT,cam9 TEXT,cam10 TEXT,cam11 TEXT,cam12 TEXT,cam13 TEXT,cam14 TEXT,"
              "cam15 TEXT,cam16 TEXT);"
              "INSERT INTO sites VALUES ('0f8fad5b-d9cb-469f-a165-70867728950e','old',NULL,'','',"
              "1,2,3,'u','p',0,0,4,4,4,4,'a','b','c','d','e','f','g','h','i','j','k','l','m','n','o','p');");
    sites->open(path, false);
    EXPECT_TRUE(sites->hasGroupIdColumn());
    ASSERT_EQ(sites->records().size(), 1u);
    const Site& old = *sites->records().begin()->second;
    EXPECT_STREQ(old.getName(), "old");
    // NULL text reads as an empty string, and the group id that the old row lacks reads as all
    // zeros below.
    EXPECT_EQ(old.getAddress(), "");
    EXPECT_EQ(old.getPassword(), "p");
    EXPECT_EQ(old.getCameraTitle(15), "p");
    EXPECT_EQ(idText(old.getGroupId()), "00000000-0000-0000-0000-000000000000");
    // A column added to an older table is declared without a type, unlike the groupId TEXT of a
    // new table.
    EXPECT_NE(sqliteShell(path, ".schema sites").find("cam16 TEXT, groupId)"), std::string::npos);
}
