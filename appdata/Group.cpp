/*
 * Fills a group's id and name from a row; the kind and the delete choice keep their values.
 */
#include "appdata/Group.h"

#include "appdata/RowSet.h"

void Group::readRow(RowSet& row) {
    _id = UniqueID::valueOf(row.getText(0));
    _name = row.getString(1);
}
