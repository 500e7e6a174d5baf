/*
 * Fixed lookups between protocol codes and automation values, plus two text helpers. Nothing here
 * keeps changing state, so calls need no order. A code that a lookup does not cover gives a
 * fallback number and not an error.
 */
#include "zirovezo/CodeTables.h"

#include <cstring>
#include <map>

int32_t disconnectionReason(int32_t closeCode) {
    // Several codes share a reason, so the mapping cannot be turned back: 101 and 103 both give 1.
    static const std::map<int32_t, int32_t> kReasons = {
        {30, 30},  {101, 1},  {102, 2},  {103, 1},  {104, 3},  {105, 4},  {106, 5},  {107, 6},  {108, 7},
        {109, 9},  {110, 10}, {111, 8},  {201, 11}, {202, 12}, {203, 12}, {301, 14}, {302, 11}, {303, 12},
        {304, 15}, {305, 16}, {306, 17}, {307, 18}, {308, 19}, {309, 20}, {310, 21}, {311, 22}, {312, 13},
        {313, 29},
    };
    auto found = kReasons.find(closeCode);
    return found == kReasons.end() ? 0 : found->second;
}

int32_t voiceSampleRate(uint8_t code) {
    static const int32_t kRates[] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000};
    return code < 8 ? kRates[code] : 8000;
}

int32_t voiceStopReason(int32_t code) {
    if (code >= 1 && code <= 4) return code;
    // Continues after the kept 1 to 4: 20 gives 5 and 22 gives 7.
    if (code >= 20 && code <= 22) return code - 15;
    return 0;
}

int32_t ptzCommandCode(int32_t command) {
    // The command is the index, so the 25 entries must stay in step with the limit of 24 below.
    // Command 22 gives -1, not the 255 of an out-of-range command.
    static const int32_t kCodes[] = {3,  4,  1,  6,  0,  5,  2,  7,  8,  9,  10, 11, 12,
                                     13, 1,  2,  16, 17, 18, 19, 20, 21, -1, 22, 23};
    return command >= 0 && command <= 24 ? kCodes[command] : 255;
}

int32_t fileTransferType(int32_t type) {
    return type >= 1 && type <= 4 ? type - 1 : -1;
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

std::optional<std::vector<uint8_t>> decodeHexText(const char* text) {
    if (!text) return std::nullopt;
    size_t length = std::strlen(text);
    // Rounds up to make room for an odd last digit: "1A3" gives two bytes, 0x1A and 0x30.
    std::vector<uint8_t> bytes((length + 1) / 2);
    for (size_t i = 0; i < length; i += 2) {
        int high = hexDigit(text[i]);
        int low = i + 1 < length ? hexDigit(text[i + 1]) : 0;
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i / 2] = static_cast<uint8_t>(high << 4 | low);
    }
    return bytes;
}

std::wstring pathExtension(const std::wstring& path) {
    size_t dot = path.rfind(L'.');
    // With a dot at the very end, dot + 1 equals the length, which substr accepts and answers with
    // an empty text.
    return dot == std::wstring::npos ? std::wstring() : path.substr(dot + 1);
}
