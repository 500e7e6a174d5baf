/*
 * Checks the text handling around a registration: how the reply's last line becomes a code, a
 * stored message and a window message, how the MD5 text looks, and which texts may go into a
 * request. ParseReply writes its message into DDNSInfo and sends it to the window named there, so
 * both places are compared.
 */
#include "DDNSInfo.h"
#include "Md5Hex.h"
#include "NotifyWindow.h"
#include "RecordingWindow.h"
#include "Requests.h"
#include "TextRules.h"

#include <gtest/gtest.h>

namespace {

using namespace zudozivu;

TEST(ParseReply, ReadsTheProvidersLastLine) {
    struct Case {
        const char* line;
        int expected;
        const char* message; // null: no message 2043
    };
    // The first character decides. After 0 the rest is the address; after 2 the leading digits are
    // the error number, so "2007abc" gives 7, "2x15" gives 0 and a number too large stops at
    // 2147483647. Anything else gives 0 without a message, so a result of 0 alone does not prove
    // success.
    const Case cases[] = {
        {"0203.0.113.5", 0, "Success!\nIP Address : 203.0.113.5\nMac Address: 0211223344AA"},
        {"0", 0, "Success!\nIP Address : \nMac Address: 0211223344AA"},
        {"215", 15, nullptr},
        {"2", 0, nullptr},
        {"2007abc", 7, nullptr},
        {"2x15", 0, nullptr},
        {"299999999999", 2147483647, nullptr},
        {"", 0, nullptr},
        {"115", 0, nullptr},
        {"OK", 0, nullptr},
    };
    RecordingWindow recorder;
    NotifyWindow window;
    for (const Case& c : cases) {
        DDNSInfo info;
        info.macAddress = "0211223344AA";
        info.notifyWindow = recorder.handle();
        // One recorder serves all rows, so messages of the row before must go.
        recorder.messages.clear();
        EXPECT_EQ(ParseReply(c.line, info, window), c.expected) << c.line;
        if (c.message == nullptr) {
            EXPECT_TRUE(recorder.messages.empty()) << c.line;
            continue;
        }
        ASSERT_EQ(recorder.messages.size(), 1u) << c.line;
        EXPECT_EQ(recorder.messages[0].id, kRegistrationMessage);
        EXPECT_EQ(recorder.messages[0].wParam, 0u);
        EXPECT_EQ(recorder.messages[0].text, c.message);
        EXPECT_EQ(info.resultMessage, c.message);
    }
}

TEST(ParseReply, ALongAddressGivesWayToTheMacAddress) {
    DDNSInfo info;
    info.macAddress = "0211223344AA";
    EXPECT_EQ(ParseReply("0" + std::string(400, '9'), info, NotifyWindow()), 0);
    EXPECT_EQ(info.resultMessage.size(), kResultMessageLength);
    // The address is cut, never the line after it: a line break, "Mac Address: " and 12 digits are
    // 1 + 13 + 12 = 26 characters.
    EXPECT_EQ(info.resultMessage.substr(info.resultMessage.size() - 26), "\nMac Address: 0211223344AA");
}

TEST(ParseReply, NoWindowNoMessage) {
    RecordingWindow recorder;
    DDNSInfo info;
    info.notifyWindow = recorder.handle() + 1000; // names no window
    EXPECT_EQ(ParseReply("0198.51.100.1", info, NotifyWindow()), 0);
    EXPECT_TRUE(recorder.messages.empty());
    // The text is stored even when no window can receive it.
    EXPECT_NE(info.resultMessage.find("198.51.100.1"), std::string::npos);
}

TEST(Md5Hex, UpperCaseDigitsOfTheDigest) {
    // The second argument is the text's length in characters, 43 for the sentence below.
    EXPECT_EQ(Md5Hex("", 0), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(Md5Hex("HoRsEtAiLqU", 11).size(), 32u);
    EXPECT_EQ(Md5Hex("The quick brown fox jumps over the lazy dog", 43), "9E107D9D372BB6826BD81D3542A419D6");
}

TEST(TextRules, HostNamesPasswordsAndFields) {
    for (const char* good : {"cam-01", "A", "-", "abcXYZ019"})
        EXPECT_TRUE(IsValidHostName(good)) << good;
    // Only ASCII letters, digits and the hyphen pass; the é is made of bytes outside that range.
    for (const char* bad : {"", "cam_01", "cam.01", "cam 01", "caméra"})
        EXPECT_FALSE(IsValidHostName(bad)) << bad;
    // A space is refused at either end of a password.
    for (const char* bad : {"a!", "&", "<x", "x>", "*", "a|b", "a\tb", "a\nb", " lead", "trail "})
        EXPECT_TRUE(HasForbiddenPasswordCharacter(bad)) << bad;
    for (const char* good : {"secret", "p@ss#word", "colon:ok", ""})
        EXPECT_FALSE(HasForbiddenPasswordCharacter(good)) << good;
    for (const char* good : {"", "alice", "a:b", "a:b:c"})
        EXPECT_TRUE(IsSeparableField(good)) << good;
    // A colon at either end is refused because it would run into the "::" between fields: "a:"
    // followed by "b" would read "a:::b", which can be split in two ways. An empty field passes
    // this rule; RegisterDDNSInfo refuses an empty host name by itself.
    for (const char* bad : {"a::b", "::", ":a", "a:", ":"})
        EXPECT_FALSE(IsSeparableField(bad)) << bad;
}

} // namespace
