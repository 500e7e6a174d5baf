/*
 * Feeds argument lists to CommandLineInfo::parse and checks the fields it fills. A table of cases
 * covers switches, numbers, times and backup file names, each parsed into a fresh object.
 * Passwords come through pipes whose descriptor number is given in the switch, and the tests watch
 * that parsing closes the descriptor as well as reads it. Refused arguments have to give false and
 * an error text.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "zezoz2/CommandLineInfo.h"

using zezoz2::CommandLineInfo;

namespace {

// Uses EXPECT_TRUE because the ASSERT macros need a function that returns void. After a failed
// parse the test is marked as failed and the info is still returned, so the checks that follow run
// as well.
CommandLineInfo parsed(const std::vector<std::string>& arguments) {
    CommandLineInfo info;
    std::string error;
    EXPECT_TRUE(info.parse(arguments, error)) << error;
    return info;
}

// One row of the table: the arguments and a function that checks the fields they should lead to.
struct Case {
    std::vector<std::string> arguments;
    std::function<void(const CommandLineInfo&)> check;
};

TEST(CommandLineInfoTest, ParsesEverySwitch) {
    // Captured by value in the one row that needs it. The other time rows expect the invalid value
    // or build their own.
    const DateTime moment(2018, 2, 21, 10, 25, 10, 0);
    const Case cases[] = {
        {{}, [](const CommandLineInfo& c) {
             // With no arguments these are the starting values. The layout is 16 and not 0, and
             // the time is explicitly invalid, which is also what an unreadable time gives.
             EXPECT_EQ(c.service, 0);
             EXPECT_EQ(c.layout, 16);
             EXPECT_EQ(c.camera, 0);
             EXPECT_EQ(c.time, DateTime::invalid());
         }},
        {{"/run:master"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.runMode, 1); }},
        {{"-RUN:Slave"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.runMode, 2); }},
        {{"/run:other"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.runMode, 0); }},
        {{"/service:live"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.service, 1); }},
        {{"/service:PLAYBACK"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.service, 2); }},
        {{"/service:playbackbackup"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.service, 3); }},
        {{"/service:playbackx"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.service, 0); }},
        {{"/window:full"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.windowMode, 1); }},
        {{"/window:max"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.windowMode, 2); }},
        {{"/window:min"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.windowMode, 3); }},
        {{"/window:hide"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.windowMode, 4); }},
        {{"/window:custom"}, [](const CommandLineInfo& c) {
             EXPECT_EQ(c.windowMode, 5);
             // The custom mode sets no rectangle itself; position and size come from their own
             // switches and stay 0 without them.
             EXPECT_EQ(c.x + c.y + c.cx + c.cy, 0);
         }},
        {{"/monitor:secondary"}, [](const CommandLineInfo& c) { EXPECT_TRUE(c.secondaryMonitor); }},
        {{"/monitor:secondary", "/monitor:primary"}, [](const CommandLineInfo& c) { EXPECT_FALSE(c.secondaryMonitor); }},
        {{"/user:first", "/USER:Operator"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.user, L"Operator"); }},
        {{"/siteid:{ABC}", "/sitemac:00:11:22:33:44:55", "/sitename:Shop 1", "/siteaddr:10.0.0.9", "/siteuser:admin"},
         [](const CommandLineInfo& c) {
             // A value runs from the first colon to the end of the argument, so braces, spaces and
             // the further colons of a MAC address are kept.
             EXPECT_EQ(c.siteId, L"{ABC}");
             EXPECT_EQ(c.siteMac, L"00:11:22:33:44:55");
             EXPECT_EQ(c.siteName, L"Shop 1");
             EXPECT_EQ(c.siteAddress, L"10.0.0.9");
             EXPECT_EQ(c.siteUser, L"admin");
         }},
        {{"/sitename:카메라 본점"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.siteName, L"카메라 본점"); }},
        {{"/siteport:  +9010x", "/x:-5", "/y:7", "/cx:640", "/cy:abc"}, [](const CommandLineInfo& c) {
             // Leading spaces and a plus sign are skipped and reading stops at the first character
             // that is no digit, so "  +9010x" gives 9010. Text without a leading number, such as
             // "abc", gives 0 and the parse still succeeds.
             EXPECT_EQ(c.sitePort, 9010);
             EXPECT_EQ(c.x, -5);
             EXPECT_EQ(c.y, 7);
             EXPECT_EQ(c.cx, 640);
             EXPECT_EQ(c.cy, 0);
         }},
        {{"/x:2147483647", "/y:-2147483648", "/cx:2147483648", "/cy:-99999999999"}, [](const CommandLineInfo& c) {
             // The two ends of the 32-bit range are taken as they are. One step beyond,
             // 2147483648, gives 0; it is neither clamped nor wrapped.
             EXPECT_EQ(c.x, 2147483647);
             // Written as a subtraction because C++ has no negative literals, and 2147483648 by
             // itself does not fit an int.
             EXPECT_EQ(c.y, -2147483647 - 1);
             EXPECT_EQ(c.cx, 0);
             EXPECT_EQ(c.cy, 0);
         }},
        {{"/camera:0"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.camera, -1); }},
        {{"/camera:65"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.camera, 64); }},
        {{"/layout:20"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.layout, 20); }},
        {{"/layout:4"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.layout, 4); }},
        {{"/time:2018-02-21 10:25:10"}, [moment](const CommandLineInfo& c) { EXPECT_EQ(c.time, moment); }},
        {{"/time:2018-02-21"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.time, DateTime::invalid()); }},
        {{"/time:2018-02-21 10:25"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.time, DateTime::invalid()); }},
        {{"/time:2018-02-30 10:25:10"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.time, DateTime::invalid()); }},
        {{"/time:2018-13-01 10:25:10"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.time, DateTime::invalid()); }},
        {{"/time:2018-02-21 24:00:00"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.time, DateTime::invalid()); }},
        {{"/time:2020-02-29 23:59:59"}, [](const CommandLineInfo& c) {
             // 29 February passes in 2020, a leap year, while the rows above refuse 30 February,
             // month 13 and hour 24. Date, hours, minutes and seconds must be present.
             EXPECT_EQ(c.time, DateTime(2020, 2, 29, 23, 59, 59, 0));
         }},
        {{"/time:2018-02-21 10:25:10", "/time:garbage"}, [](const CommandLineInfo& c) {
             // The last switch wins even when it is unreadable: the good time before it is lost
             // and the parse still succeeds.
             EXPECT_EQ(c.time, DateTime::invalid());
         }},
        {{"backup.STRGX"}, [](const CommandLineInfo& c) {
             // The ending is matched without regard to case, while the name is stored as it was
             // typed. Such a file also sets the service to 4 without a service switch.
             EXPECT_EQ(c.service, 4);
             EXPECT_EQ(c.backupFile, L"backup.STRGX");
         }},
        {{"/home/op/b.strg"}, [](const CommandLineInfo& c) {
             // An absolute path begins with a slash like a switch does, yet has to be recognised
             // as a backup file.
             EXPECT_EQ(c.service, 4);
             EXPECT_EQ(c.backupFile, L"/home/op/b.strg");
         }},
        {{"/service:live", "notes.txt"}, [](const CommandLineInfo& c) {
             // A plain argument with another ending is ignored and leaves the chosen service
             // alone.
             EXPECT_EQ(c.service, 1);
             EXPECT_TRUE(c.backupFile.empty());
         }},
        {{"custom"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.windowMode, 0); }},
        {{"-"}, [](const CommandLineInfo& c) { EXPECT_EQ(c.service, 0); }},
        {{"-unknown:1", "/unknown:1"}, [](const CommandLineInfo& c) { EXPECT_TRUE(c.backupFile.empty()); }},
        // A switch written with a minus acts as one with a slash; a plain argument is no switch.
        {{"-window:MAX", "-camera:3"}, [](const CommandLineInfo& c) {
             EXPECT_EQ(c.windowMode, 2);
             // The camera is stored one lower than it is written: 3 becomes 2, and in the rows
             // above 0 becomes -1 and 65 becomes 64, without limiting the range.
             EXPECT_EQ(c.camera, 2);
         }},
    };
    for (const Case& test : cases) {
        // The row without arguments needs its own label, since front() on an empty vector is
        // undefined.
        SCOPED_TRACE(test.arguments.empty() ? std::string("(none)") : test.arguments.front());
        test.check(parsed(test.arguments));
    }
}

// A pipe's read end with the bytes written and the write end closed.
int pipeWith(const std::string& bytes) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    // A few hundred bytes fit in the pipe's buffer, so the write does not wait for a reader.
    // Closing the write end afterwards lets the reader meet the end of the data.
    EXPECT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(ends[1]);
    // The read end stays open and passes to the caller, who hands its number to the parser.
    return ends[0];
}

// F_GETFD changes nothing and fails on a number that is not an open descriptor.
bool isOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

// The first secret holds a letter outside ASCII, so the bytes have to be decoded to wide
// characters. The second has 256 characters, the longest length accepted here; the next test shows
// 257 refused.
TEST(CommandLineInfoTest, SecretsComeFromADescriptorAndAreClosed) {
    const int user = pipeWith("pass wörd");
    const int site = pipeWith(std::string(256, 'x'));
    const CommandLineInfo info =
        parsed({"/passwdfd:" + std::to_string(user), "/sitepasswdfd:" + std::to_string(site)});
    EXPECT_EQ(info.password, L"pass wörd");
    EXPECT_EQ(info.sitePassword, std::wstring(256, L'x'));
    EXPECT_FALSE(isOpen(user));
    EXPECT_FALSE(isOpen(site));
    // A pipe without any bytes is an empty password, not an error.
    EXPECT_EQ(parsed({"/passwdfd:" + std::to_string(pipeWith(""))}).password, L"");
}

TEST(CommandLineInfoTest, RefusesSecretsOnTheLineAndBadDescriptors) {
    const int tooLong = pipeWith(std::string(257, 'x'));
    // Its write end is an open descriptor that cannot be read, a different failure from a number
    // that is not open.
    int writeOnly[2];
    ASSERT_EQ(::pipe(writeOnly), 0);
    // Covers a secret written in the argument itself, with either switch sign and in upper case,
    // and then descriptors that are too long, unreadable, not open, not a number or left out.
    const std::vector<std::vector<std::string>> refused = {
        {"/passwd:secret"},
        {"/SITEPASSWD:secret"},
        {"-passwd:secret"},
        {"/passwdfd:" + std::to_string(tooLong)},
        {"/passwdfd:" + std::to_string(writeOnly[1])},
        {"/passwdfd:999"},
        {"/passwdfd:x"},
        {"/sitepasswdfd:"},
    };
    for (const auto& arguments : refused) {
        CommandLineInfo info;
        std::string error;
        EXPECT_FALSE(info.parse(arguments, error)) << arguments.front();
        // A refusal has to come with a reason, and no part of a secret may stay in the password
        // field.
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(info.password.empty());
    }
    // The descriptor is closed even when its content is refused, so the caller must not count on
    // using it again.
    EXPECT_FALSE(isOpen(tooLong));
    ::close(writeOnly[0]);
}

} // namespace
