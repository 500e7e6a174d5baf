/*
 * Keeps the display formats as tables indexed by a small id and answers lookups with a fallback,
 * so an unknown id still gives a usable pattern. The constructor copies the date and month
 * patterns from one constant table into maps; the date controls' pictures are read straight from
 * that table.
 */
#include "uikit/AppConstants.h"

#include "platform/sys/CodePage.h"
#include "platform/ui/FileVersion.h"

namespace {
struct DateFormat {
    const char* date;
    const char* month;
    const wchar_t* picture;
};
// The row number is the format id, so reordering rows changes what a chosen id means. Ids 0 to 2
// put the year first, 3 to 5 the month and 6 to 8 the day. The quotes in the pictures mark the
// separators as literal text.
constexpr DateFormat kDateFormats[] = {
    {"%Y-%m-%d", "%Y-%m", L"yyyy'-'MM'-'dd"}, {"%Y.%m.%d", "%Y.%m", L"yyyy'.'MM'.'dd"},
    {"%Y/%m/%d", "%Y/%m", L"yyyy'/'MM'/'dd"}, {"%m-%d-%Y", "%m-%Y", L"MM'-'dd'-'yyyy"},
    {"%m.%d.%Y", "%m.%Y", L"MM'.'dd'.'yyyy"}, {"%m/%d/%Y", "%m/%Y", L"MM'/'dd'/'yyyy"},
    {"%d-%m-%Y", "%m-%Y", L"dd'-'MM'-'yyyy"}, {"%d.%m.%Y", "%m.%Y", L"dd'.'MM'.'yyyy"},
    {"%d/%m/%Y", "%m/%Y", L"dd'/'MM'/'yyyy"},
};
constexpr int32_t kDateFormatCount = static_cast<int32_t>(sizeof(kDateFormats) / sizeof(kDateFormats[0]));

// The pointer refers to the string inside the map, so it stays valid only while that entry is left
// unchanged.
const char* patternOr(const std::map<int32_t, std::string>& table, int32_t id, const char* fallback) {
    const auto found = table.find(id);
    return found == table.end() ? fallback : found->second.c_str();
}
} // namespace

AppConstants* AppConstants::getInstance() {
    return singletonInstance<AppConstants>();
}

AppConstants::AppConstants() : _osVersion(platform::sys::osVersion()) {
    for (int32_t id = 0; id < kDateFormatCount; ++id) {
        _dateFormats[id] = kDateFormats[id].date;
        _monthFormats[id] = kDateFormats[id].month;
    }
    _timeFormats[0] = "%I:%M:%S %p";
    _timeFormats[1] = "%H:%M:%S";
}

const char* AppConstants::getDateFormat(int32_t id) const {
    return patternOr(_dateFormats, id, "%Y-%m-%d");
}

const char* AppConstants::getTimeFormat(int32_t id) const {
    return patternOr(_timeFormats, id, "%I:%M:%S %p");
}

const char* AppConstants::getMonthFormat(int32_t id) const {
    return patternOr(_monthFormats, id, "%Y-%m");
}

const wchar_t* AppConstants::getDatePickerFormat(int32_t id) const {
    return kDateFormats[id >= 0 && id < kDateFormatCount ? id : 0].picture;
}

void AppConstants::getFileVersion(const std::wstring& path, uint16_t& major, uint16_t& minor, uint16_t& build,
                                  uint16_t& revision) {
    platform::ui::FileVersion version;
    if (platform::ui::readFileVersion(platform::sys::wideToUtf8(path), version)) {
        major = version.major;
        minor = version.minor;
        build = version.build;
        revision = version.revision;
    }
}
