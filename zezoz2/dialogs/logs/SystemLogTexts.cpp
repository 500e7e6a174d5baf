/*
 * Turns log entries into the four texts of a viewer row. A table maps event codes to language keys
 * and says which codes carry a message. The free functions look a text up at each call, while
 * SystemLogColumns keeps level, code and date texts so that filling many rows repeats few lookups.
 * Both ways go through contentsKeyOf and appendMessage, which keeps their contents texts alike.
 */
#include "zezoz2/dialogs/logs/SystemLogTexts.h"

#include "basekit/CalendarFormat.h"
#include "platform/sys/CodePage.h"
#include "uikit/AppConstants.h"
#include "uikit/DialogSupport.h"

namespace {
// One event code, the language key of its text, and whether the entry's message follows that text.
struct ContentsKey {
    int32_t type;
    const char* key;
    bool withMessage;
};

// Codes may share a key and differ in the message: 10 and 51 do. Each code also serves as an index
// in SystemLogColumns::fill, so it must not be negative, and a large one would make that cache
// large.
constexpr ContentsKey kContentsKeys[] = {
    {1, "IDS_SYSTEM_START", false},
    {2, "IDS_SHUTDOWN", false},
    {3, "IDS_POWER_FAIL", false},
    {4, "IDS_LOGIN", true},
    {6, "IDS_SETUP_BEGIN", false},
    {7, "IDS_SETUP_END", false},
    {8, "IDS_REMOTE_LOGIN", false},
    {9, "IDS_REMOTE_LOGOUT", false},
    {10, "IDS_REMOTE_SETUP_BEGIN", false},
    {11, "IDS_REMOTE_SETUP_END", false},
    {13, "IDS_PLAY_BEGIN", false},
    {14, "IDS_PLAY_END", false},
    {25, "IDS_BACKUP", true},
    {47, "IDS_REMOTE_LIVE_BEGIN", true},
    {48, "IDS_REMOTE_LIVE_END", true},
    {49, "IDS_REMOTE_PLAYBACK_BEGIN", true},
    {50, "IDS_REMOTE_PLAYBACK_END", true},
    {51, "IDS_REMOTE_SETUP_BEGIN", true},
    {52, "IDS_REMOTE_SETUP_END", true},
    {61, "IDS_ADD_SITE", true},
    {62, "IDS_EDIT_SITE", true},
    {63, "IDS_ADD_FAVORITE", true},
    {64, "IDS_EDIT_FAVORITE", true},
    {65, "IDS_REMOTE_PLAYBACK_MODE", false},
    {66, "IDS_REMOTE_LIVE_MODE", false},
    {67, "IDS_CALENDAR_SEARCH", false},
    {68, "IDS_EVENT_SEARCH", false},
    {69, "IDS_TEXTIN_SEARCH", false},
    {70, "IDS_PTZ", false},
    {71, "IDS_GPS", false},
    {72, "IDS_DVR", false},
    {73, "IDS_TEXT_IN", false},
    {74, "IDS_DISCONNECTED", false},
    {75, "IDS_CONNECTION", true},
};
const ContentsKey* contentsKeyOf(int32_t type) {
    for (const ContentsKey& entry : kContentsKeys) {
        if (entry.type == type) {
            return &entry;
        }
    }
    return nullptr;
}

// Text of the ANSI code page appended to `wide`; ASCII, what entries mostly hold, needs no conversion.
void appendAnsi(std::wstring& wide, const std::string& text) {
    const size_t start = wide.size();
    wide.resize(start + text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            // A character of the code page may take several bytes, so bytes can't be converted
            // singly. What was copied so far is dropped and the whole text converted at once.
            wide.resize(start);
            wide += platform::sys::ansiToWide(text);
            return;
        }
        wide[start + i] = static_cast<wchar_t>(byte);
    }
}

// Writes into an existing string, so its storage can be used again for the next row.
void ansiText(const std::string& text, std::wstring& wide) {
    wide.clear();
    appendAnsi(wide, text);
}

std::wstring ansiText(const std::string& text) {
    std::wstring wide;
    appendAnsi(wide, text);
    return wide;
}
// The message after ": " for a code that carries one.
void appendMessage(std::wstring& text, const ContentsKey& key, const std::string& message) {
    if (key.withMessage && !message.empty()) {
        text += L": ";
        appendAnsi(text, message);
    }
}
} // namespace

std::wstring systemLogLevelText(int32_t level) {
    switch (level) {
    case 1: return languageText("IDS_ERROR");
    case 2: return languageText("IDS_WARNING");
    case 3: return languageText("IDS_INFORMATION");
    default: return L"";
    }
}

std::wstring systemLogContentsText(int32_t type, const std::string& message) {
    const ContentsKey* key = contentsKeyOf(type);
    if (!key) {
        return L"";
    }
    std::wstring text = languageText(key->key);
    appendMessage(text, *key, message);
    return text;
}

// Formats and level texts are read here and kept for the object's life. The dialog makes a new
// object for each page shown and each export, which picks up changed settings.
SystemLogColumns::SystemLogColumns() {
    const AppConstants& constants = *AppConstants::getInstance();
    _dateFormat = constants.getDateFormat(constants.getDateFormatId());
    _timeFormat = constants.getTimeFormat(constants.getTimeFormatId());
    for (size_t level = 0; level < _levels.size(); ++level) {
        // The index is the level itself; slot 0 stays empty because level 0 has no text.
        _levels[level] = systemLogLevelText(static_cast<int32_t>(level));
    }
}

void SystemLogColumns::fill(const SystemLog& entry, std::vector<std::wstring>& texts) {
    const DateTime& when = entry.getDateTime();
    // Formats the date only when the day differs from the previous entry's, which suits entries
    // sorted by time.
    if (!_date || !(*_date == when.getDate())) {
        _date = when.getDate();
        _dateText = ansiText(formatDate(_dateFormat, when.getDate()));
    }
    // `texts` may hold an earlier row, so each of the four columns is overwritten or cleared
    // below.
    texts.resize(4);
    const int32_t level = entry.getLevel();
    if (level >= 0 && level < static_cast<int32_t>(_levels.size())) {
        texts[0] = _levels[static_cast<size_t>(level)];
    } else {
        texts[0].clear();
    }
    texts[1] = _dateText;
    ansiText(formatTime(_timeFormat, when.getTime()), texts[2]);
    texts[3].clear();
    const ContentsKey* key = contentsKeyOf(entry.getType());
    if (!key) {
        return;
    }
    const auto at = static_cast<size_t>(key->type);
    // Grows to the highest code met: code 4 first makes 5 slots, a later 75 makes 76.
    if (_contents.size() <= at) {
        _contents.resize(at + 1);
    }
    // An unset slot means not looked up yet, which an empty string could not tell apart from an
    // empty text.
    if (!_contents[at]) {
        _contents[at] = languageText(key->key);
    }
    // The message is appended to a copy, so the cached text stays without it.
    texts[3] = *_contents[at];
    appendMessage(texts[3], *key, entry.getMessage());
}

std::vector<std::wstring> SystemLogColumns::of(const SystemLog& entry) {
    std::vector<std::wstring> texts;
    fill(entry, texts);
    return texts;
}
