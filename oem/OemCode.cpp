/*
 * Finds the edition code for a brand word by comparing it with a fixed table, entry by entry.
 */
#include "oem/OemCode.h"

#include <iterator>

namespace {
struct BrandWord {
    const wchar_t* word;
    int32_t code;
};

// In the order they are compared.
const BrandWord brandWords[] = {
    {L"DIVEZ11", kOemDIVEZ11},
    {L"ROROR12", kOemROROR12},
    {L"SPRUCE", kOemSPRUCE},
    {L"HAZEL", kOemHAZEL},
    {L"MAPLE", kOemMAPLE},
    {L"LARCH", kOemLARCH},
    {L"ROWAN", kOemROWAN},
    {L"ROWANPlus", kOemROWANPlus},
    {L"CEDAR", kOemCEDAR},
    {L"ALDER", kOemALDER},
    {L"BIRCH", kOemBIRCH},
    {L"DIVEZ11Poplar", kOemDIVEZ11Poplar},
    {L"DIVEZ11_Oakt", kOemDIVEZ11_Oakt},
    {L"DIVEZ11_Willow", kOemDIVEZ11_Willow},
};

// Maps only A to Z, so Q becomes q while accented letters stay as they are, whatever the locale.
wchar_t asciiLower(wchar_t c) {
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool equalsIgnoringCase(const std::wstring& text, const wchar_t* word) {
    size_t i = 0;
    for (; i < text.size() && word[i]; ++i) {
        if (asciiLower(text[i]) != asciiLower(word[i])) {
            return false;
        }
    }
    // Both texts must end together. "ROWAN" against "ROWANPlus" stops at i = 5, where the word
    // still has a P, so a prefix does not match.
    return i == text.size() && !word[i];
}
} // namespace

int32_t oemCodeOf(const std::wstring& brandWord) {
    for (const BrandWord& entry : brandWords) {
        if (equalsIgnoringCase(brandWord, entry.word)) {
            return entry.code;
        }
    }
    return kOemNone;
}
