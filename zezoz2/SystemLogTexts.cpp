/*
 * Turns the numbers of a system log entry into display text. A level goes through a switch; an
 * event code is searched in a constant table whose rows name a language key and tell whether the
 * entry's message is added. Both look the text up on each call and keep none of it.
 */
#include "zezoz2/SystemLogTexts.h"

#include "platform/sys/CodePage.h"
#include "uikit/DialogSupport.h"

namespace {
struct ContentsKey {
    int32_t type;
    const char* key;
    bool withMessage;
};

// Each code stands here once, as the search ends at the first match. Codes in the gaps, such as 5,
// 12 or 15 to 24, have no text. Two codes may share a key and differ in the message: 10 and 51
// both use IDS_REMOTE_SETUP_BEGIN, but only 51 shows it.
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
    for (const ContentsKey& entry : kContentsKeys) {
        if (entry.type != type) {
            continue;
        }
        std::wstring text = languageText(entry.key);
        // Code 4 with the message "ann" gives the login text and ": ann"; with an empty message
        // the ": " is left out too, and code 2 ignores its message.
        if (entry.withMessage && !message.empty()) {
            text += L": " + platform::sys::ansiToWide(message);
        }
        return text;
    }
    return L"";
}
