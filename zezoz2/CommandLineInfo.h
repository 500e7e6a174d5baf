#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basekit/DateTime.h"

namespace zezoz2 {

// What a start of the main program asks for. The arguments are taken as they stand, one switch each: a
// switch starts with "-", or with "/" and one of the switch names (so a path such as "/home/b.strg" is a
// plain argument). Names and values are compared without regard to case; a later switch overwrites an
// earlier one. Secrets never come on the command line: "/passwdfd:N" and "/sitepasswdfd:N" read them
// from descriptor N, and "/passwd:" and "/sitepasswd:" refuse the whole command line.
class CommandLineInfo {
public:
    enum Service : int32_t { kServiceNone = 0, kServiceLive, kServicePlayback, kServicePlaybackBackup, kServiceBackupFile };
    enum WindowMode : int32_t { kWindowNone = 0, kWindowFull, kWindowMax, kWindowMin, kWindowHide, kWindowCustom };
    // The longest secret a descriptor may carry, in bytes.
    static constexpr size_t kMaxSecretBytes = 256;

    int32_t runMode = 0;
    int32_t service = kServiceNone;
    int32_t windowMode = kWindowNone;
    bool secondaryMonitor = false;
    std::wstring user;
    std::wstring password;
    std::wstring siteId;
    std::wstring siteMac;
    std::wstring siteName;
    std::wstring siteAddress;
    std::wstring siteUser;
    std::wstring sitePassword;
    std::wstring backupFile;
    int32_t sitePort = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t cx = 0;
    int32_t cy = 0;
    // 0-based: the switch's number minus one.
    int32_t camera = 0;
    int32_t layout = 16;
    DateTime time = DateTime::invalid();

    // Parses the arguments after the program's name (UTF-8). False, with the reason in error and the
    // fields as far as they were parsed, for a refused command line.
    bool parse(const std::vector<std::string>& arguments, std::string& error);
    // One argument; the framework's step, with the leading "-" or "/" of a switch removed.
    bool parseParam(const std::wstring& parameter, bool flag, std::string& error);

    // The decimal conversion of the switches: leading blanks, a sign and the leading digits; 0 when there
    // are none or the number does not fit 32 bits.
    static int32_t toInteger(const std::wstring& text);
    // "YYYY-MM-DD hh:mm:ss" as a moment with zone 0; the invalid moment unless all six fields scan and
    // make a real date and time.
    static DateTime toMoment(const std::wstring& text);
    // Whether the argument is a switch.
    static bool isSwitch(const std::string& argument);
};

} // namespace zezoz2
