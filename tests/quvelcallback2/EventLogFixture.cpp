/*
 * Gives tests an empty event log at a path of their own and events with predictable fields. The
 * logger is one object for the whole process, so eventLogAt moves it from the last test's file to
 * the new one.
 */
#include "EventLogFixture.h"

#include <cstdio>
#include <cstdlib>

#include "support/TempDir.h"

CallbackLogger& eventLogAt(const std::string& path) {
    static TempDir dataFolder;
    static const bool pointed = setenv("XDG_DATA_HOME", dataFolder.path().c_str(), 1) == 0;
    (void)pointed;
    CallbackLogger& logger = *CallbackLogger::getInstance();
    // Closed before the file is removed, so the logger does not go on using the old one.
    logger.close();
    std::remove(path.c_str());
    logger.open(path);
    return logger;
}

CallbackLog sampleEvent(int32_t number) {
    CallbackLog event;
    event.dvrName = "Gate " + std::to_string(number);
    event.fromIP = "127.0.0.1";
    event.siteAddress = "10.0.0.20";
    event.siteMACAddress = "00:11:22:33:44:55";
    event.sitePort = 10101;
    // The fields follow from the number: event 500 has type 0, ID 501 and channel 4.
    event.eventType = number % 20;
    event.eventID = number + 1;
    event.eventTitle = "Door " + std::to_string(number);
    event.channel = number % 16;
    event.dateTime = DateTime(2018, 2, 21, 10, 25, 10, 0);
    return event;
}
