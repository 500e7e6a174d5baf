/*
 * Checks the parts that need neither window nor recorder: command line, password pipe, language
 * and message choice, login password bytes and the byte layout of zone commands. The command line
 * works in two steps: parse takes the switches and notes the pipe's descriptor, and readPassword
 * later reads and closes it. Most tests are tables whose values sit at the edge of what is
 * accepted. The language test changes the process environment, so its order of saving, setting and
 * restoring LANG matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "basekit/ByteBuffer.h"
#include "protocol/Packet.h"
#include "protocol/ZoneCommand.h"
#include "zoneconfig/CommandLineInfo.h"
#include "zoneconfig/LoginPassword.h"
#include "zoneconfig/ZoneStrings.h"

using zoneconfig::CommandLineInfo;

TEST(CommandLineInfoTest, SwitchesMatchTheirPrefixInAnyCaseAndOrder) {
    CommandLineInfo info;
    std::string error;
    // A switch needs a slash or dash, its name in either case and then the colon. So
    // "addr:ignored", "/portx:1" and "/cameras:9" match nothing and leave port 9000 and camera 7
    // alone. "/camera:7x" is read up to the first character that is no digit, and the empty
    // "/enctype:" gives 0.
    ASSERT_TRUE(info.parse({L"/ADDR:dvr.example", L"-User:admin", L"/port:9000", L"/camera:7x", L"addr:ignored",
                            L"/portx:1", L"/enctype:", L"/cameras:9"},
                           error));
    EXPECT_EQ(L"dvr.example", info.address);
    EXPECT_EQ(L"admin", info.user);
    EXPECT_EQ(9000, info.port);
    EXPECT_EQ(7, info.camera);
    EXPECT_EQ(0, info.encryptionType);
    EXPECT_TRUE(info.password.empty());
}

TEST(CommandLineInfoTest, UnsafeOrWrappingValuesAreRefused) {
    struct Case {
        std::vector<std::wstring> arguments;
        bool accepted;
    };
    // Ports run from 1 to 65535 and cameras from 0 to 255. Cut down to 16 or 8 bits, 65536 and 256
    // would both turn into 0, so they must be refused before any narrowing. A password switch is
    // refused even when its value is empty.
    for (const Case& c : {Case{{L"/port:1", L"/camera:0"}, true}, Case{{L"/port:65535", L"/camera:255"}, true},
                          Case{{L"/port:65536"}, false}, Case{{L"/port:0"}, false}, Case{{L"/port:-5"}, false},
                          Case{{L"/port:80", L"/camera:256"}, false}, Case{{L"/port:80", L"/camera:-1"}, false},
                          Case{{L"/port:80", L"/passwd:"}, false}, Case{{L"/port:80", L"/Passwd:x"}, false},
                          Case{{L"/port:99999999999999"}, false}}) {
        CommandLineInfo info;
        std::string error;
        EXPECT_EQ(c.accepted, info.parse(c.arguments, error)) << c.arguments[0];
        // The error text is set exactly when the line is refused, so a caller may show it without
        // a further check.
        EXPECT_EQ(c.accepted, error.empty());
    }
}

TEST(CommandLineInfoTest, PasswordComesThroughThePipeAndTheDescriptorIsClosed) {
    struct Case {
        std::string written;
        bool accepted;
    };
    // The limit counts bytes: 256 pass and 257 do not, and an empty password is valid. The first
    // case is 5 bytes for 4 characters and must come through unchanged.
    for (const Case& c : {Case{"p\xC3\xA4ss", true}, Case{"", true}, Case{std::string(256, 'a'), true},
                          Case{std::string(257, 'a'), false}}) {
        int fds[2];
        ASSERT_EQ(0, ::pipe(fds));
        // Written before anyone reads, which works because at most 257 bytes fit into a pipe's
        // buffer. The write end is closed afterwards so that readPassword meets the end of the
        // data.
        ASSERT_EQ(static_cast<ssize_t>(c.written.size()), ::write(fds[1], c.written.data(), c.written.size()));
        ::close(fds[1]);
        CommandLineInfo info;
        std::string error;
        // parse succeeds for the overlong password too, since the pipe is not read until
        // readPassword.
        ASSERT_TRUE(info.parse({L"/port:80", L"/passwdfd:" + std::to_wstring(fds[0])}, error));
        EXPECT_EQ(c.accepted, info.readPassword(error)) << c.written.size();
        if (c.accepted) {
            EXPECT_EQ(c.written, info.password);
        }
        // fcntl gives -1 for a closed descriptor. This must hold after a refusal as well, so the
        // test does not close it itself.
        EXPECT_EQ(-1, ::fcntl(fds[0], F_GETFD));
    }
}

TEST(ZoneStringsTest, TheStartersLanguageComesFirstThenTheLocale) {
    CommandLineInfo info;
    std::string error;
    ASSERT_TRUE(info.parse({L"/port:9000", L"/LANG:1042"}, error));
    EXPECT_EQ(1042, info.language);
    const char* saved = std::getenv("LANG");
    // Copied at once, because the pointer from getenv may not survive the setenv below.
    const std::string before = saved ? saved : "";
    setenv("LANG", "ja_JP.UTF-8", 1);
    // LC_ALL and LC_MESSAGES rank above LANG in the usual locale rules, so a value from the
    // surrounding shell could hide the one set here.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    // 0x0812 shares its low ten bits, 0x12, with 1042 (0x0412), the primary language of a Windows
    // language id, and both give Korean. 1031 gives English rather than the locale's Japanese; 0
    // stands for no choice and lets the locale decide.
    const std::pair<int32_t, int32_t> cases[] = {
        {1042, zoneconfig::kKorean}, {1041, zoneconfig::kJapanese}, {1033, zoneconfig::kEnglish},
        {1031, zoneconfig::kEnglish}, {0x0812, zoneconfig::kKorean}, {0, zoneconfig::kJapanese},
    };
    for (const auto& [starter, language] : cases) {
        EXPECT_EQ(language, zoneconfig::toolLanguage(starter)) << starter;
    }
    before.empty() ? unsetenv("LANG") : setenv("LANG", before.c_str(), 1);
}

TEST(LoginPasswordTest, TypeTwoDecodesSixtyFourHexCharactersOnly) {
    const std::string hex = "00112233445566778899aabbccddeeffAABBCCDDEEFF00112233445566778899";
    const std::vector<uint8_t> decoded = zoneconfig::loginPassword(hex, 2);
    ASSERT_EQ(32u, decoded.size());
    EXPECT_EQ(0x00, decoded[0]);
    EXPECT_EQ(0x11, decoded[1]);
    EXPECT_EQ(0xFF, decoded[15]);
    EXPECT_EQ(0xAA, decoded[16]);
    // Input that is one character short, or has the right length but a "g" in it, gives an empty
    // result and not a partly decoded one.
    EXPECT_TRUE(zoneconfig::loginPassword(hex.substr(1), 2).empty());
    EXPECT_TRUE(zoneconfig::loginPassword(hex.substr(0, 63) + "g", 2).empty());
    // Outside type 2 the characters themselves are the password bytes, cut after 32. The shorter
    // "1234" below is not padded.
    EXPECT_EQ(std::vector<uint8_t>(hex.begin(), hex.begin() + 32), zoneconfig::loginPassword(hex, 0));
    EXPECT_EQ((std::vector<uint8_t>{'1', '2', '3', '4'}), zoneconfig::loginPassword("1234", 1));
}

TEST(ZoneStringsTest, CloseReasonsPickTheirMessage) {
    struct Case {
        int32_t reason;
        uint32_t id;
    };
    // Reasons without a message of their own, such as 0 and 999, get the general 2008.
    for (const Case c : {Case{101, 2009}, Case{104, 2009}, Case{105, 2010}, Case{106, 2011}, Case{108, 2012},
                         Case{109, 2014}, Case{110, 2015}, Case{111, 2013}, Case{201, 2008}, Case{303, 2008},
                         Case{306, 2021}, Case{307, 2022}, Case{311, 2018}, Case{309, 2019}, Case{310, 2020},
                         Case{312, 2016}, Case{313, 2017}, Case{0, 2008}, Case{999, 2008}}) {
        EXPECT_EQ(c.id, zoneconfig::closeReasonStringId(c.reason)) << c.reason;
    }
    EXPECT_EQ(L"Remote site does not respond.", zoneconfig::loadString(1016, zoneconfig::kEnglish));
    EXPECT_EQ(L"遠隔サイトが応答しません。", zoneconfig::loadString(2016, zoneconfig::kJapanese));
    EXPECT_EQ(L"", zoneconfig::loadString(2003, zoneconfig::kEnglish));
}

TEST(ZoneCommandTest, QueriesAndUpdatesWriteTheirBytesAndReadThemBack) {
    // The protocol's big-endian order.
    ByteBuffer buffer(64);
    // Set before writing, as it decides how the 16-bit coordinates are laid out.
    buffer.setOrder(Packet::kOrder);
    PrivacyZoneUpdateCommand update(3);
    update.add(100, 50, 200, 100);
    update.add(0x1234, 1, 2, 3);
    update.write(buffer);
    buffer.flip();
    // The header is 2, camera 3 and the count 2. Each zone follows as four 16-bit values, so
    // 0x1234 appears as 0x12, 0x34 and the length is 3 + 2 * 8 = 19.
    const std::vector<uint8_t> expected{2, 3, 2, 0, 100, 0, 50, 0, 200, 0, 100, 0x12, 0x34, 0, 1, 0, 2, 0, 3};
    ASSERT_EQ(static_cast<int32_t>(expected.size()), buffer.remaining());
    std::vector<uint8_t> bytes(expected.size());
    buffer.getBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(expected, bytes);
    // Everything has been read, so flip makes the same 19 bytes readable again. The leading byte
    // is then skipped because read() starts at the camera number.
    buffer.flip();
    buffer.get();
    PrivacyZoneUpdateCommand read;
    read.read(buffer);
    EXPECT_EQ(2, read.count());
    EXPECT_EQ(0x1234, read.coordinate(1, 0));

    const uint8_t grid[4] = {0xFF, 0, 0, 0xFF};
    ByteBuffer motion(64);
    motion.setOrder(Packet::kOrder);
    MotionZoneUpdateCommand(1, 2, 2, grid).write(motion);
    motion.flip();
    std::vector<uint8_t> motionBytes(static_cast<size_t>(motion.remaining()));
    motion.getBytes(motionBytes.data(), motion.remaining());
    // After 2 and camera 1 come seven zeros, then columns and rows as 16-bit values and the cells
    // unchanged: 13 + 4 = 17 bytes.
    EXPECT_EQ((std::vector<uint8_t>{2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0xFF, 0, 0, 0xFF}), motionBytes);
}
