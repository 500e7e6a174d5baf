/*
 * Builds the wide SQL statements of the favorites table, whose slot columns are generated in
 * loops. The column order in createTable must match the positions that Favorite::readRow uses, and
 * the value order in writeRow must match its own column list.
 */
#include "appdata/FavoriteContainer.h"

#include "appdata/RecordText.h"

FavoriteContainer* FavoriteContainer::getInstance() {
    return singletonInstance<FavoriteContainer>();
}

FavoriteContainer::FavoriteContainer() : RecordContainer<Favorite>("favorites", 1000) {}

void FavoriteContainer::afterOpen() {
    addGroupIdColumn();
}

void FavoriteContainer::createTable() {
    SqlText sql("CREATE TABLE %q (id TEXT PRIMARY KEY,name TEXT,description TEXT,layout INTEGER NOT NULL,",
                name().c_str());
    // Column names count from 1 and slots from 0, so slot 0 is stored in cam1_id and cam1, slot 63
    // in cam64_id and cam64.
    for (int32_t i = 1; i <= Favorite::kSlots; ++i) {
        sql.append("cam%d_id TEXT,", i);
    }
    for (int32_t i = 1; i <= Favorite::kSlots; ++i) {
        sql.append("cam%d INTEGER NOT NULL,", i);
    }
    sql.append("groupId TEXT);");
    database().execute(sql.c_str());
    database().execute("CREATE UNIQUE INDEX favorites_idx ON favorites(id);");
}

void FavoriteContainer::writeRow(const char* verb, const Favorite& favorite) {
    // The verb goes in through %s without escaping, so it must be a program constant.
    SqlText sql("%s INTO %q (id, name, description, layout, ", verb, name().c_str());
    for (int32_t i = 1; i <= Favorite::kSlots; ++i) {
        sql.append("cam%d_id, ", i);
    }
    // Stops at cam63; the last camera column is written together with groupId, which closes the
    // list.
    for (int32_t i = 1; i < Favorite::kSlots; ++i) {
        sql.append("cam%d, ", i);
    }
    sql.append("cam%d, groupId) ", Favorite::kSlots);
    sql.append("VALUES ('%q', '%q', '%q', %d, ", idText(favorite.getId()).c_str(), favorite.getName().c_str(),
               favorite.getDescription().c_str(), favorite.getLayout());
    for (int32_t i = 0; i < Favorite::kSlots; ++i) {
        sql.append("'%q', ", idText(favorite.getSlotSite(i)).c_str());
    }
    for (int32_t i = 0; i < Favorite::kSlots - 1; ++i) {
        // The number is quoted, but the column's INTEGER affinity makes SQLite store it as an
        // integer.
        sql.append("'%d', ", favorite.getSlotCamera(i));
    }
    sql.append("'%d', '%q');", favorite.getSlotCamera(Favorite::kSlots - 1),
               idText(favorite.getGroupId()).c_str());
    database().execute(sql.c_str());
}
