/*
 * Unpacks date and time words and fills a record from a row of the event log.
 */
#include "quvelcallback2/logging/CallbackLog.h"

#include "appdata/RowSet.h"

// The year sits above the two low bytes, which hold month and day: 0x07E80A1F is 31 October 2024.
// In the time, 0x0D2D1E is 13:45:30.
DateTime CallbackLog::dateTimeOf(uint32_t date, uint32_t time) {
    const auto year = static_cast<int32_t>(date >> 16);
    const auto month = static_cast<int32_t>((date >> 8) & 0xFFu);
    const auto day = static_cast<int32_t>(date & 0xFFu);
    const auto hour = static_cast<int32_t>((time >> 16) & 0xFFu);
    const auto minute = static_cast<int32_t>((time >> 8) & 0xFFu);
    const auto second = static_cast<int32_t>(time & 0xFFu);
    const bool calendarMoment = year >= 1 && year <= 9999 && day >= 1 && day <= Date::daysInMonth(year, month) &&
                                hour < 24 && minute < 60 && second < 60;
    if (!calendarMoment) {
        return DateTime::invalid();
    }
    return DateTime(Date(year, month, day), Time(hour, minute, second, 0));
}

// Reads by column index, so the query must return the columns in table order, as SELECT * does;
// the id and the event name are not kept.
void CallbackLog::readRow(RowSet& row) {
    dvrName = row.getString(kDvrName);
    fromIP = row.getString(kFromIp);
    dateTime = dateTimeOf(static_cast<uint32_t>(row.getInt(kDate)), static_cast<uint32_t>(row.getInt(kTime)));
    eventType = row.getInt(kEventType);
    eventID = row.getInt(kEventId);
    eventTitle = row.getString(kEventTitle);
    channel = row.getInt(kChannel);
    siteAddress = row.getString(kSiteAddress);
    sitePort = row.getInt(kSitePort);
    siteMACAddress = row.getString(kSiteMacAddress);
}
