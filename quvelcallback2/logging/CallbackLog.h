#pragma once

#include <cstdint>
#include <string>

#include "appdata/ILoggable.h"
#include "basekit/DateTime.h"

// One event a recorder announced, as received and as the event log stores it. Texts are the bytes
// received; the date and time are the recorder's, without a zone.
class CallbackLog : public ILoggable {
public:
    // Columns of the "logs" table by index.
    enum Column : int32_t {
        kId = 0,
        kDvrName,
        kFromIp,
        kDate,
        kTime,
        kEventType,
        kEventId,
        kEventName,
        kEventTitle,
        kChannel,
        kSiteAddress,
        kSitePort,
        kSiteMacAddress
    };

    // The packed date and the low 24 bits of the packed time (the zone is dropped); the invalid value
    // when they are no calendar moment, so that nothing shows or stores a made-up date.
    static DateTime dateTimeOf(uint32_t date, uint32_t time);

    void readRow(RowSet& row) override;

    std::string dvrName;
    std::string siteAddress;
    std::string siteMACAddress;
    std::string fromIP;
    int32_t sitePort = 0;
    int32_t eventType = 0;
    int32_t eventID = 0;
    std::string eventTitle;
    int32_t channel = 0;
    DateTime dateTime;
};
