/*
 * Keeps one lazily created container for site groups and one for favorite groups, and supplies the
 * SQL of their tables. The kind fixed at construction selects the table name and the matching
 * index statement.
 */
#include "appdata/GroupContainer.h"

#include <atomic>

#include "appdata/RecordText.h"

GroupContainer* GroupContainer::getInstance(int32_t kind) {
    const int32_t index = kind == Group::kFavoriteGroup ? 1 : 0;
    static std::atomic<GroupContainer*> instances[2] = {nullptr, nullptr};
    static Mutex classMutex[2];
    // The acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees the constructed object.
    GroupContainer* current = instances[index].load(std::memory_order_acquire);
    if (!current) {
        MutexLock lock(classMutex[index]);
        // Another thread may have created the instance while this one waited; the mutex already
        // orders the access, so a relaxed load is enough.
        current = instances[index].load(std::memory_order_relaxed);
        if (!current) {
            current = new GroupContainer(index);
            instances[index].store(current, std::memory_order_release);
        }
    }
    return current;
}

GroupContainer::GroupContainer(int32_t kind)
    : RecordContainer<Group>(kind == Group::kFavoriteGroup ? "favorite_group" : "site_group", 1000),
      _kind(kind) {}

void GroupContainer::createTable() {
    database().execute(SqlText("CREATE TABLE %q (id TEXT PRIMARY KEY,name TEXT);", name().c_str()).c_str());
    database().execute(_kind == Group::kFavoriteGroup
                           ? "CREATE UNIQUE INDEX favorite_group_idx ON favorite_group(id);"
                           : "CREATE UNIQUE INDEX site_group_idx ON site_group(id);");
}

void GroupContainer::copyToCache(Group& cached, const Group& group) {
    cached._id = group._id;
    cached._name = group._name;
    // The delete choice reaches the cached group only by this copy, since writeRow stores just id
    // and name.
    cached._deleteMembers = group._deleteMembers;
}

void GroupContainer::writeRow(const char* verb, const Group& group) {
    SqlText sql("%s INTO %q (id, name) ", verb, name().c_str());
    sql.append("VALUES ('%q', '%q');", idText(group.getId()).c_str(), group.getName().c_str());
    database().execute(sql.c_str());
}
