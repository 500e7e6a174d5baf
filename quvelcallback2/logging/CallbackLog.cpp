#include "quvelcallback2/logging/CallbackLog.h"

#include "appdata/RowSet.h"

DateTime CallbackLog::dateTimeOf(uint32_t date, uint32_t time) {
    return DateTime(Date(static_cast<int32_t>(date >> 16), static_cast<int32_t>((date >> 8) & 0xFFu),
                         static_cast<int32_t>(date & 0xFFu)),
                    Time(static_cast<int32_t>((time >> 16) & 0xFFu),
                         static_cast<int32_t>((time >> 8) & 0xFFu), static_cast<int32_t>(time & 0xFFu), 0));
}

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
