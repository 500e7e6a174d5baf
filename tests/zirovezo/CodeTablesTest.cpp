/*
 * Pins down the lookup functions that turn one set of codes into another, along with the small
 * parsers for hex texts, path extensions and language ids. The cases sit on both sides of the
 * range ends and in the gaps between, because the answer for an unknown value is as much a part of
 * each function as its table.
 */
#include <gtest/gtest.h>

#include "zirovezo/CodeTables.h"
#include "zirovezo/LanguageIds.h"

// Codes without an entry, such as 112 and -1, give 0. The results don't follow the order of the
// codes (301 gives 14 and 302 gives 11), so they can't be computed from them.
TEST(CodeTables, DisconnectionReasons) {
    const std::pair<int32_t, int32_t> cases[] = {{30, 30}, {101, 1}, {103, 1}, {111, 8}, {203, 12}, {301, 14},
                                                 {302, 11}, {312, 13}, {313, 29}, {0, 0}, {112, 0}, {-1, 0}};
    for (auto [code, reason] : cases) EXPECT_EQ(disconnectionReason(code), reason) << code;
}

// The fallback differs per function: 8000 for a sample rate, 0 for a stop reason, 255 for a PTZ
// command and -1 for a file type. For PTZ, -1 is the answer to the known command 22 and must not
// be mixed up with the 255 for unknown ones.
TEST(CodeTables, VoiceAndPtzAndFileTypes) {
    EXPECT_EQ(voiceSampleRate(0), 8000);
    EXPECT_EQ(voiceSampleRate(7), 48000);
    EXPECT_EQ(voiceSampleRate(8), 8000);
    EXPECT_EQ(voiceSampleRate(255), 8000);
    const std::pair<int32_t, int32_t> stops[] = {{1, 1}, {4, 4}, {5, 0}, {19, 0}, {20, 5}, {22, 7}, {23, 0}, {0, 0}};
    for (auto [code, reason] : stops) EXPECT_EQ(voiceStopReason(code), reason) << code;
    const std::pair<int32_t, int32_t> ptz[] = {{0, 3}, {3, 6}, {4, 0}, {14, 1}, {15, 2}, {22, -1}, {23, 22}, {24, 23}, {25, 255}, {-1, 255}};
    for (auto [command, code] : ptz) EXPECT_EQ(ptzCommandCode(command), code) << command;
    const std::pair<int32_t, int32_t> files[] = {{1, 0}, {4, 3}, {0, -1}, {-1, -1}, {5, -1}};
    for (auto [type, code] : files) EXPECT_EQ(fileTransferType(type), code) << type;
}

// Either letter case is taken. An odd last digit becomes the high half of a byte, so "ABC" ends in
// 0xC0. Any other character, a space included, makes the whole text fail, as does a null pointer.
TEST(CodeTables, HexTexts) {
    EXPECT_EQ(decodeHexText("0aFF"), (std::vector<uint8_t>{0x0A, 0xFF}));
    EXPECT_EQ(decodeHexText("ABC"), (std::vector<uint8_t>{0xAB, 0xC0}));
    EXPECT_EQ(decodeHexText(""), std::vector<uint8_t>{});
    EXPECT_FALSE(decodeHexText("0G"));
    EXPECT_FALSE(decodeHexText("A "));
    EXPECT_FALSE(decodeHexText(nullptr));
}

TEST(CodeTables, PathExtensions) {
    EXPECT_EQ(pathExtension(L"/media/disk/*.strg"), L"strg");
    EXPECT_EQ(pathExtension(L"a.b.c"), L"c");
    EXPECT_EQ(pathExtension(L"name."), L"");
    EXPECT_EQ(pathExtension(L"no_extension"), L"");  // not the path less its first character
}

// An id that isn't supported becomes 1033, as 1034 and 1051 do. For some languages the resource id
// is just the low ten bits, for example 1031 - 1024 = 7, but 1033, 1035 and 31770 keep their full
// id, so that rule can't be applied to all of them.
TEST(LanguageIds, NormalisedAndResourceLanguages) {
    const std::tuple<uint32_t, uint32_t, uint32_t> cases[] = {
        {1033, 1033, 1033}, {1031, 1031, 7}, {1036, 1036, 12}, {1040, 1040, 16}, {1043, 1043, 19}, {1050, 1050, 26},
        {1035, 1035, 1035}, {1051, 1033, 1033}, {1034, 1033, 1033}, {31770, 31770, 31770}, {0, 1033, 1033},
    };
    for (auto [id, normalised, resource] : cases) {
        EXPECT_EQ(normalizeLanguageId(id), normalised) << id;
        EXPECT_EQ(resourceLanguage(id), resource) << id;
    }
}
