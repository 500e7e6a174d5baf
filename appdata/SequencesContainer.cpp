/*
 * Defines the wide table behind the sequence groups and writes a group into it as one statement.
 * Both build their column lists in loops over kMaxEntries, in the order SequenceGroup::readRow
 * reads by position: id, name, time, the targets, then the types. A change to the columns
 * therefore has to be made in all three places.
 */
#include "appdata/SequencesContainer.h"

#include <algorithm>

#include "appdata/RecordText.h"

SequencesContainer* SequencesContainer::getInstance() {
    return singletonInstance<SequencesContainer>();
}

SequencesContainer::SequencesContainer() : RecordContainer<SequenceGroup>("sequences_group", 1000) {}

void SequencesContainer::createTable() {
    SqlText sql("CREATE TABLE %q (id TEXT PRIMARY KEY,name TEXT,time INTEGER NOT NULL,", name().c_str());
    for (int32_t i = 1; i <= SequenceGroup::kMaxEntries; ++i) {
        sql.append("target%d_id TEXT,", i);
    }
    for (int32_t i = 1; i < SequenceGroup::kMaxEntries; ++i) {
        sql.append("type%d INTEGER NOT NULL,", i);
    }
    // The last column stands outside the loop because it closes the list instead of adding a
    // comma.
    sql.append("type%d INTEGER NOT NULL);", SequenceGroup::kMaxEntries);
    database().execute(sql.c_str());
    database().execute("CREATE UNIQUE INDEX sequences_idx ON sequences_group(id);");
}

void SequencesContainer::writeRow(const char* verb, const SequenceGroup& group) {
    const std::vector<SequenceEntry>& entries = group.getEntries();
    const size_t count = std::min(entries.size(), static_cast<size_t>(SequenceGroup::kMaxEntries));
    SqlText sql("%s INTO %q (id, name, time, ", verb, name().c_str());
    for (int32_t i = 1; i <= SequenceGroup::kMaxEntries; ++i) {
        sql.append("target%d_id, ", i);
    }
    for (int32_t i = 1; i < SequenceGroup::kMaxEntries; ++i) {
        sql.append("type%d, ", i);
    }
    sql.append("type%d) ", SequenceGroup::kMaxEntries);
    // The quoted numbers are still stored as integers, since the columns' INTEGER affinity
    // converts them.
    sql.append("VALUES ('%q', '%q', '%d', ", idText(group.getId()).c_str(), group.getName().c_str(),
               group.getTime());
    for (size_t i = 0; i < static_cast<size_t>(SequenceGroup::kMaxEntries); ++i) {
        // Positions past the entries get a default UniqueID here and kSequenceEmpty below; with 3
        // entries that is i from 3 to 63.
        sql.append("'%q', ", idText(i < count ? entries[i].target : UniqueID()).c_str());
    }
    for (size_t i = 0; i < static_cast<size_t>(SequenceGroup::kMaxEntries); ++i) {
        sql.append(i + 1 < static_cast<size_t>(SequenceGroup::kMaxEntries) ? "'%d', " : "'%d');",
                   i < count ? entries[i].type : kSequenceEmpty);
    }
    database().execute(sql.c_str());
}
