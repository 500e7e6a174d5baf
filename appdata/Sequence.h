#pragma once

#include <cstdint>

#include "appdata/AbstractDatabaseRecord.h"
#include "basekit/UniqueID.h"

// What a sequence step opens.
constexpr int32_t kSequenceSite = 0;
constexpr int32_t kSequenceFavorite = 1;
// An empty entry of a sequence group.
constexpr int32_t kSequenceEmpty = 100;

// One step of the single sequence list: the site or favorite whose id is the target.
class Sequence : public AbstractDatabaseRecord {
public:
    Sequence() = default;
    Sequence(int32_t type, const UniqueID& target) : _type(type), _target(target) {}

    // Columns: id, type, target_id.
    void readRow(RowSet& row) override;

    const UniqueID& getId() const { return _id; }
    int32_t getType() const { return _type; }
    void setType(int32_t type) { _type = type; }
    const UniqueID& getTarget() const { return _target; }
    void setTarget(const UniqueID& target) { _target = target; }

private:
    UniqueID _id;
    int32_t _type = kSequenceSite;
    UniqueID _target;
};
