#pragma once

#include <cstdint>

#include "appdata/Group.h"
#include "appdata/RecordContainer.h"

// The groups of one kind: table "site_group" (kind 0) or "favorite_group" (kind 1), at most 1000 rows.
class GroupContainer : public RecordContainer<Group> {
public:
    // One instance per kind; a kind other than 1 is the site groups.
    static GroupContainer* getInstance(int32_t kind);

    int32_t getKind() const { return _kind; }

protected:
    void createTable() override;
    // Keeps the cached group's kind.
    void copyToCache(Group& cached, const Group& group) override;

private:
    explicit GroupContainer(int32_t kind);
    void writeRow(const char* verb, const Group& group) override;

    const int32_t _kind;
};
