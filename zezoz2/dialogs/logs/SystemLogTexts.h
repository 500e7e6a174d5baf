#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "appdata/LogRecord.h"

// The texts the system log viewer shows for an entry, in the current language.

// 1 error, 2 warning, 3 information; "" for any other level.
std::wstring systemLogLevelText(int32_t level);
// The text of the event code, followed by ": " and the message for the codes that carry one when the
// message is not empty; "" for a code without a text.
std::wstring systemLogContentsText(int32_t type, const std::string& message);

// The four columns of entries as the viewer shows them: level, date and time in the display formats,
// contents. The texts of levels and codes are looked up once, and a date once for a run of entries of
// that day.
class SystemLogColumns {
public:
    SystemLogColumns();
    std::vector<std::wstring> of(const SystemLog& entry);
    // The same into `texts`, reusing what it holds.
    void fill(const SystemLog& entry, std::vector<std::wstring>& texts);

private:

    const char* _dateFormat;
    const char* _timeFormat;
    std::array<std::wstring, 4> _levels;
    // The codes' texts looked up so far.
    std::vector<std::optional<std::wstring>> _contents;
    std::optional<Date> _date;
    std::wstring _dateText;
};
