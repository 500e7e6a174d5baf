/*
 * Turns a row of the sequence group table into entries in step order and edits that list in
 * memory. Reading yields 64 entries, so a group that came from the table grows by filling its
 * empty ones, while one built in memory grows by appending. Nothing here writes to the database.
 */
#include "appdata/SequenceGroup.h"

#include <algorithm>

#include "appdata/RowSet.h"

void SequenceGroup::readRow(RowSet& row) {
    _id = UniqueID::valueOf(row.getText(0));
    _name = row.getString(1);
    _time = row.getInt(2);
    _entries.clear();
    for (int32_t i = 0; i < kMaxEntries; ++i) {
        // The types follow all the targets: entry 0 takes columns 3 and 67, entry 63 takes 66 and
        // 130.
        _entries.push_back({row.getInt(3 + kMaxEntries + i), UniqueID::valueOf(row.getText(3 + i))});
    }
}

bool SequenceGroup::addEntry(const SequenceEntry& entry) {
    auto empty = std::find_if(_entries.begin(), _entries.end(),
                              [](const SequenceEntry& e) { return e.type == kSequenceEmpty; });
    if (empty != _entries.end() && entry.type != kSequenceEmpty) {
        *empty = entry;
        return true;
    }
    if (_entries.size() >= static_cast<size_t>(kMaxEntries)) {
        return false;
    }
    _entries.push_back(entry);
    return true;
}

void SequenceGroup::swapEntries(int32_t first, int32_t second) {
    // A negative index becomes a huge size_t, so at() throws for it too.
    std::swap(_entries.at(static_cast<size_t>(first)), _entries.at(static_cast<size_t>(second)));
}

bool SequenceGroup::removeEntry(int32_t index, const UniqueID& target) {
    // An index that is stale or out of range fails this test, and the search by target takes over.
    if (index >= 0 && static_cast<size_t>(index) < _entries.size() && _entries[index].target == target) {
        _entries.erase(_entries.begin() + index);
        return true;
    }
    auto match = std::find_if(_entries.begin(), _entries.end(),
                              [&target](const SequenceEntry& e) { return e.target == target; });
    if (match == _entries.end()) {
        return false;
    }
    _entries.erase(match);
    return true;
}

int32_t SequenceGroup::countEntries() const {
    return static_cast<int32_t>(std::count_if(
        _entries.begin(), _entries.end(), [](const SequenceEntry& e) { return e.type != kSequenceEmpty; }));
}
