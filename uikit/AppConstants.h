#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "basekit/thread/ISingleton.h"
#include "platform/sys/OsVersion.h"

// The date, time and month formats the display settings choose from, the formats chosen, the running
// system's version and the revision of the viewer control.
class AppConstants : public ISingleton {
public:
    static AppConstants* getInstance();
    ~AppConstants() override = default;

    // strftime patterns; an id not in the tables answers "%Y-%m-%d", "%I:%M:%S %p" and "%Y-%m".
    const char* getDateFormat(int32_t id) const;
    const char* getTimeFormat(int32_t id) const;
    const char* getMonthFormat(int32_t id) const;
    // The date controls' picture of a date format id 0 to 8 (another id answers id 0's).
    const wchar_t* getDatePickerFormat(int32_t id) const;

    // The four numbers of a file's version record (major, minor, build, revision); they stay as they are
    // when the file has none or cannot be read.
    static void getFileVersion(const std::wstring& path, uint16_t& major, uint16_t& minor, uint16_t& build,
                               uint16_t& revision);

    const platform::sys::OsVersion& getOsVersion() const { return _osVersion; }
    // The fourth number of the viewer control's version, stored by the main window at start-up.
    int32_t getControlRevision() const { return _controlRevision; }
    void setControlRevision(int32_t revision) { _controlRevision = revision; }
    // The formats chosen by the display settings.
    int32_t getDateFormatId() const { return _dateFormatId; }
    void setDateFormatId(int32_t id) { _dateFormatId = id; }
    int32_t getTimeFormatId() const { return _timeFormatId; }
    void setTimeFormatId(int32_t id) { _timeFormatId = id; }

private:
    template <class T> friend T* singletonInstance();
    AppConstants();

    std::map<int32_t, std::string> _dateFormats;
    std::map<int32_t, std::string> _timeFormats;
    std::map<int32_t, std::string> _monthFormats;
    int32_t _controlRevision = 0;
    int32_t _dateFormatId = 0;
    int32_t _timeFormatId = 0;
    platform::sys::OsVersion _osVersion;
};
