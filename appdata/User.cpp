/*
 * Fills a user from one row by column position, id first, password last.
 */
#include "appdata/User.h"

#include "appdata/RowSet.h"

void User::readRow(RowSet& row) {
    _id = UniqueID::valueOf(row.getText(0));
    _name = row.getString(1);
    _description = row.getString(2);
    _authority = static_cast<uint32_t>(row.getInt(3));
    _password = row.getString(4);
}
