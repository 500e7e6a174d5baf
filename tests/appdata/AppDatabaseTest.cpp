/*
 * Stores linked records through seven containers on one database file, closes them all, looks at
 * the file from outside and reads the records back after a second open. The containers come from
 * getInstance and outlive the test, so it has to close them itself before its TempDir goes out of
 * scope.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/SqliteShell.h"
#include "appdata/FavoriteContainer.h"
#include "appdata/GroupContainer.h"
#include "appdata/SequenceContainer.h"
#include "appdata/SequencesContainer.h"
#include "appdata/SiteContainer.h"
#include "appdata/UserContainer.h"
#include "support/TempDir.h"

// Every container of the app database keeps its own connection to the same file.
TEST(AppDatabaseTest, TheContainersShareOneFile) {
    TempDir dir;
    const std::string path = dir.file("app.db");
    SiteContainer* sites = SiteContainer::getInstance();
    // The argument picks the table: 0 is the site groups and 1 the favorite groups.
    GroupContainer* siteGroups = GroupContainer::getInstance(0);
    GroupContainer* favoriteGroups = GroupContainer::getInstance(1);
    FavoriteContainer* favorites = FavoriteContainer::getInstance();
    SequenceContainer* sequences = SequenceContainer::getInstance();
    SequencesContainer* sequenceGroups = SequencesContainer::getInstance();
    UserContainer* users = UserContainer::getInstance();
    auto openAll = [&] {
        sites->open(path, false);
        siteGroups->open(path);
        favoriteGroups->open(path);
        favorites->open(path);
        sequences->open(path);
        sequenceGroups->open(path);
        users->open(path, false);
    };
    auto closeAll = [&] {
        users->close();
        sequenceGroups->close();
        sequences->close();
        favorites->close();
        favoriteGroups->close();
        siteGroups->close();
        sites->close();
    };
    openAll();
    auto group = std::make_unique<Group>();
    group->setName("Floor 1");
    // The id is taken before add is handed the unique_ptr, so nothing is needed from that pointer
    // afterwards.
    const UniqueID groupId = group->getId();
    ASSERT_TRUE(siteGroups->add(group));
    auto site = std::make_unique<Site>();
    site->setName("Lobby");
    site->setGroupId(groupId);
    const UniqueID siteId = site->getId();
    ASSERT_TRUE(sites->add(site));
    auto favorite = std::make_unique<Favorite>();
    favorite->setSlotSite(0, siteId);
    ASSERT_TRUE(favorites->add(favorite));
    ASSERT_TRUE(sequences->replaceAll({Sequence(kSequenceSite, siteId)}));
    ASSERT_TRUE(users->addDefaultUser("Administrator"));
    closeAll();

    // All containers are closed here, so the shell sees what has reached the file. The
    // favorite_group table is there although no favorite group was added.
    EXPECT_EQ(sqliteShell(path, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;"),
              "favorite_group\nfavorites\nsequences\nsequences_group\nsite_group\nsites\nusers\n");
    openAll();
    EXPECT_EQ(sites->find(siteId)->getGroupId(), groupId);
    EXPECT_EQ(siteGroups->find(groupId)->getName(), "Floor 1");
    // The group added as a site group must not turn up among the favorite groups, which share the
    // file and the class.
    EXPECT_TRUE(favoriteGroups->records().empty());
    EXPECT_EQ(favorites->records().begin()->second->getSlotSite(0), siteId);
    EXPECT_EQ(sequences->sequences().at(0).getTarget(), siteId);
    EXPECT_EQ(users->rowCount(), 1);
    closeAll();
}
