/*
 * Turns the program's arguments into the fields of CommandLineInfo. Each argument is first classed
 * as a switch or a plain file name, then matched without regard to case against names that end in
 * a colon, and the text after the colon is converted to a number, a choice, a moment or a string.
 * Secrets are read from a descriptor whose number is given, and a password written out in the
 * argument stops the parse with an error.
 */
#include "zezoz2/CommandLineInfo.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cwctype>

#include "platform/sys/CodePage.h"
#include "platform/sys/DescriptorSecret.h"

namespace zezoz2 {
namespace {

// The names accepted after a slash. A switch added to parseParam must be listed here too, or its
// slash form is taken for a file path.
constexpr std::array<const wchar_t*, 22> kSwitchNames = {
    L"run:",      L"service:",   L"window:",   L"monitor:", L"user:",      L"passwd:",
    L"passwdfd:", L"siteid:",    L"sitemac:",  L"sitename:", L"siteaddr:", L"siteuser:",
    L"sitepasswd:", L"sitepasswdfd:", L"siteport:", L"x:",    L"y:",         L"cx:",
    L"cy:",       L"camera:",    L"layout:",   L"time:"};

bool startsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    size_t i = 0;
    for (; prefix[i] != L'\0'; ++i) {
        if (i >= text.size() || std::towlower(text[i]) != std::towlower(prefix[i])) {
            return false;
        }
    }
    return true;
}

bool equalsNoCase(const std::wstring& text, const wchar_t* other) {
    return startsWithNoCase(text, other) && text.size() == std::wstring(other).size();
}

bool endsWithNoCase(const std::wstring& text, const wchar_t* end) {
    const std::wstring tail(end);
    return text.size() >= tail.size() && equalsNoCase(text.substr(text.size() - tail.size()), end);
}

// Positions count from 1, so that 0 can mean an unlisted value: for master and slave, "slave"
// gives 2 and "other" gives 0.
int32_t valueIndex(const std::wstring& value, std::initializer_list<const wchar_t*> names) {
    int32_t index = 1;
    for (const wchar_t* name : names) {
        if (equalsNoCase(value, name)) {
            return index;
        }
        ++index;
    }
    return 0;
}

// The secret of the descriptor, read to its end and closed.
bool readSecret(const std::wstring& number, std::wstring& secret, std::string& error) {
    std::string bytes;
    if (!platform::sys::readDescriptorSecret(platform::sys::wideToUtf8(number), CommandLineInfo::kMaxSecretBytes,
                                             bytes, error)) {
        // On failure the caller's secret keeps its former value.
        return false;
    }
    secret = platform::sys::utf8ToWide(bytes);
    return true;
}

} // namespace

bool CommandLineInfo::isSwitch(const std::string& argument) {
    if (argument.empty()) {
        return false;
    }
    // A dash makes a switch of whatever follows, while a slash does so only before a listed name,
    // because an absolute path such as /data/a.strg starts with one as well.
    if (argument[0] == '-') {
        return true;
    }
    if (argument[0] != '/') {
        return false;
    }
    const std::wstring name = platform::sys::utf8ToWide(argument.substr(1));
    for (const wchar_t* listed : kSwitchNames) {
        if (startsWithNoCase(name, listed)) {
            return true;
        }
    }
    return false;
}

bool CommandLineInfo::parse(const std::vector<std::string>& arguments, std::string& error) {
    for (const std::string& argument : arguments) {
        const bool flag = isSwitch(argument);
        const std::wstring parameter = platform::sys::utf8ToWide(flag ? argument.substr(1) : argument);
        // The first failure ends the parse, and fields set by earlier arguments keep their values.
        if (!parseParam(parameter, flag, error)) {
            return false;
        }
    }
    return true;
}

bool CommandLineInfo::parseParam(const std::wstring& parameter, bool flag, std::string& error) {
    if (!flag) {
        // A plain argument counts only if it ends in one of these two endings. It selects the
        // backup file service, and since arguments apply in order, a later file or service switch
        // replaces it. Other plain arguments are skipped without an error.
        if (endsWithNoCase(parameter, L"strg") || endsWithNoCase(parameter, L"strgx")) {
            service = kServiceBackupFile;
            backupFile = parameter;
        }
        return true;
    }
    auto rest = [&parameter](const wchar_t* name) { return parameter.substr(std::wstring(name).size()); };
    if (startsWithNoCase(parameter, L"run:")) {
        // An unlisted value stores 0 here, as it does for service and window, and is not reported
        // as an error.
        runMode = valueIndex(rest(L"run:"), {L"master", L"slave"});
    } else if (startsWithNoCase(parameter, L"service:")) {
        service = valueIndex(rest(L"service:"), {L"live", L"playback", L"playbackbackup"});
    } else if (startsWithNoCase(parameter, L"window:")) {
        windowMode = valueIndex(rest(L"window:"), {L"full", L"max", L"min", L"hide", L"custom"});
    } else if (startsWithNoCase(parameter, L"monitor:")) {
        secondaryMonitor = equalsNoCase(rest(L"monitor:"), L"secondary");
    } else if (startsWithNoCase(parameter, L"passwd:") || startsWithNoCase(parameter, L"sitepasswd:")) {
        error = "Passwords are not taken on the command line, where every local user can read them; "
                "use /passwdfd:N or /sitepasswdfd:N with a descriptor that carries it.";
        return false;
    } else if (startsWithNoCase(parameter, L"passwdfd:")) {
        return readSecret(rest(L"passwdfd:"), password, error);
    } else if (startsWithNoCase(parameter, L"sitepasswdfd:")) {
        return readSecret(rest(L"sitepasswdfd:"), sitePassword, error);
    } else {
        // Each name includes its colon and is compared from the start of the parameter, so "x:"
        // cannot match "cx:640" and the order within these tables does not matter.
        const std::pair<const wchar_t*, std::wstring*> texts[] = {
            {L"user:", &user},         {L"siteid:", &siteId},     {L"sitemac:", &siteMac},
            {L"sitename:", &siteName}, {L"siteaddr:", &siteAddress}, {L"siteuser:", &siteUser}};
        for (const auto& [name, field] : texts) {
            if (startsWithNoCase(parameter, name)) {
                *field = rest(name);
                return true;
            }
        }
        const std::pair<const wchar_t*, int32_t*> numbers[] = {
            {L"siteport:", &sitePort}, {L"x:", &x}, {L"y:", &y}, {L"cx:", &cx}, {L"cy:", &cy}, {L"layout:", &layout}};
        for (const auto& [name, field] : numbers) {
            if (startsWithNoCase(parameter, name)) {
                *field = toInteger(rest(name));
                return true;
            }
        }
        if (startsWithNoCase(parameter, L"camera:")) {
            // Cameras are numbered from 1 on the command line and from 0 in the field: "camera:3"
            // stores 2, and text without a number stores -1.
            camera = toInteger(rest(L"camera:")) - 1;
        } else if (startsWithNoCase(parameter, L"time:")) {
            time = toMoment(rest(L"time:"));
        }
    }
    // A switch that matches no name also ends here and is ignored.
    return true;
}

// Reads leading blanks, one sign and then digits up to the first other character: " -12ab" gives
// -12. Text without digits and values outside the 32-bit range give 0.
int32_t CommandLineInfo::toInteger(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // Leaving early keeps a long run of digits from overflowing the 64-bit value. The limit is
        // one above INT32_MAX because 2147483648 is still valid with a minus sign; without one,
        // the final range check turns it into 0.
        if (value > int64_t(INT32_MAX) + 1) {
            return 0;
        }
    }
    value = negative ? -value : value;
    return value < INT32_MIN || value > INT32_MAX ? 0 : static_cast<int32_t>(value);
}

DateTime CommandLineInfo::toMoment(const std::wstring& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // All six fields must be read; text after the seconds is not looked at.
    if (std::swscanf(text.c_str(), L"%4d-%02d-%02d %02d:%02d:%02d", &year, &month, &day, &hour, &minute, &second) != 6) {
        return DateTime::invalid();
    }
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    // The scan checks only the form, so ranges are tested here. date.ok() rejects days that the
    // month lacks, such as 30 February, and the lower bounds catch negative numbers, which the
    // scan accepts.
    if (year < 1 || month < 1 || day < 1 || !date.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59) {
        return DateTime::invalid();
    }
    return DateTime(year, month, day, hour, minute, second, 0);
}

} // namespace zezoz2
