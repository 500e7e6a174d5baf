/*
 * Fills log entries from table rows by column position, unpacking the date and time words.
 */
#include "appdata/LogRecord.h"

#include "appdata/RowSet.h"

// The date word holds 16, 8 and 8 bits: 0x07E8030F gives 2024, 3 and 15. The top byte of the time
// word is a signed count of zone steps, so 0xFC0E1E00 is 14:30:00 at -4 steps. The unsigned copies
// keep the right shifts from dragging the sign bit along.
DateTime LogRecord::dateTimeOf(int32_t date, int32_t time) {
    const uint32_t d = static_cast<uint32_t>(date);
    const uint32_t t = static_cast<uint32_t>(time);
    return DateTime(Date(static_cast<int32_t>(d >> 16), static_cast<int32_t>((d >> 8) & 0xFFu),
                         static_cast<int32_t>(d & 0xFFu)),
                    Time(static_cast<int32_t>((t >> 16) & 0xFFu), static_cast<int32_t>((t >> 8) & 0xFFu),
                         static_cast<int32_t>(t & 0xFFu),
                         static_cast<int8_t>(t >> 24) * Time::kSecondsPerZoneStep));
}

void DebugLog::readRow(RowSet& row) {
    setId(row.getInt(0));
    setDateTime(dateTimeOf(row.getInt(1), row.getInt(2)));
    setMessage(row.getString(3));
}

void SystemLog::readRow(RowSet& row) {
    setId(row.getInt(0));
    _level = row.getInt(1);
    setDateTime(dateTimeOf(row.getInt(2), row.getInt(3)));
    _type = row.getInt(4);
    setMessage(row.getString(5));
}
