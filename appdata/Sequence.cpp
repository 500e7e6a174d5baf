/*
 * Fills a sequence step from a row, parsing both id texts.
 */
#include "appdata/Sequence.h"

#include "appdata/RowSet.h"

void Sequence::readRow(RowSet& row) {
    _id = UniqueID::valueOf(row.getText(0));
    _type = row.getInt(1);
    _target = UniqueID::valueOf(row.getText(2));
}
