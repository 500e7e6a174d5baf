#pragma once

#include <cstdint>
#include <string>

#include "appdata/AbstractDatabaseRecord.h"
#include "basekit/UniqueID.h"

// A named folder of sites (kind 0) or favorites (kind 1). Only id and name are stored.
class Group : public AbstractDatabaseRecord {
public:
    static constexpr int32_t kSiteGroup = 0;
    static constexpr int32_t kFavoriteGroup = 1;

    Group() = default;
    explicit Group(int32_t kind) : _kind(kind) {}

    // Columns: id (text form), name.
    void readRow(RowSet& row) override;

    const UniqueID& getId() const { return _id; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    // The group dialog's choice to delete the group's members with it.
    bool getDeleteMembers() const { return _deleteMembers; }
    void setDeleteMembers(bool deleteMembers) { _deleteMembers = deleteMembers; }
    int32_t getKind() const { return _kind; }
    void setKind(int32_t kind) { _kind = kind; }

private:
    friend class GroupContainer;

    UniqueID _id;
    std::string _name;
    bool _deleteMembers = false;
    int32_t _kind = kSiteGroup;
};
