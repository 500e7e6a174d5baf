/*
 * Scans the bits upwards, stretches each run of set bits to its last one, writes it and resumes
 * past its end. Bits 0, 1, 2 and 5 give "1~3,6".
 */
#include "zezoz2/panels/backup/CameraMaskText.h"

std::wstring cameraMaskText(const std::function<bool(size_t bit)>& isSet, size_t bitCount) {
    std::wstring text;
    size_t bit = 0;
    while (bit < bitCount) {
        if (!isSet(bit)) {
            ++bit;
            continue;
        }
        size_t end = bit;
        while (end + 1 < bitCount && isSet(end + 1)) {
            ++end;
        }
        if (!text.empty()) {
            text += L",";
        }
        text += std::to_wstring(bit + 1);
        if (end > bit) {
            text += (end == bit + 1 ? L"," : L"~") + std::to_wstring(end + 1);
        }
        bit = end + 1;
    }
    return text;
}
