#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "appdata/AbstractDatabaseRecord.h"
#include "appdata/Sequence.h"
#include "basekit/UniqueID.h"

struct SequenceEntry {
    int32_t type = kSequenceEmpty;
    UniqueID target;
};

// A named sequence with its own step time and up to 64 entries in step order. It is stored with all 64
// positions, those beyond its entries as empty entries, and reads back with 64 entries.
class SequenceGroup : public AbstractDatabaseRecord {
public:
    static constexpr int32_t kMaxEntries = 64;

    // Columns: id, name, time, target1_id to target64_id, type1 to type64.
    void readRow(RowSet& row) override;

    // Puts a real entry in place of the first empty entry, else appends it; so no real entry is added
    // behind an empty one, where a running sequence never reaches. False when the group holds 64 entries and none
    // is empty.
    bool addEntry(const SequenceEntry& entry);
    // Removes the entry at index when its target is the given one, else the first entry with that target;
    // later entries move up. False when no entry has that target.
    bool removeEntry(int32_t index, const UniqueID& target);
    // Exchanges the entries at the two indices (std::out_of_range beyond the entries).
    void swapEntries(int32_t first, int32_t second);
    void clearEntries() { _entries.clear(); }
    // The entries that are not empty.
    int32_t countEntries() const;

    const UniqueID& getId() const { return _id; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    // Step interval in seconds.
    int32_t getTime() const { return _time; }
    void setTime(int32_t seconds) { _time = seconds; }
    const std::vector<SequenceEntry>& getEntries() const { return _entries; }

private:
    UniqueID _id;
    std::string _name;
    int32_t _time = 5;
    std::vector<SequenceEntry> _entries;
};
