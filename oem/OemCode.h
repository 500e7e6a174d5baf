#pragma once

#include <cstdint>
#include <string>

// Edition codes: the high byte 0x01 marks the family ((code & 0xFF00) == 0x100); 0 is no edition.
constexpr int32_t kOemNone = 0;
constexpr int32_t kOemDIVEZ11 = 0x101;
constexpr int32_t kOemROROR12 = 0x102;
constexpr int32_t kOemSPRUCE = 0x103;
constexpr int32_t kOemHAZEL = 0x104;
constexpr int32_t kOemMAPLE = 0x105;
constexpr int32_t kOemLARCH = 0x106;
constexpr int32_t kOemROWAN = 0x107;
constexpr int32_t kOemCEDAR = 0x108;
constexpr int32_t kOemALDER = 0x109;
constexpr int32_t kOemBIRCH = 0x10A;
constexpr int32_t kOemROWANPlus = 0x10B;
constexpr int32_t kOemDIVEZ11Poplar = 0x10C;
constexpr int32_t kOemDIVEZ11_Oakt = 0x10D;
constexpr int32_t kOemDIVEZ11_Willow = 0x10E;

// The code of a theme's brand word: the whole word, compared without regard to ASCII letter case; 0 when
// it names no edition.
int32_t oemCodeOf(const std::wstring& brandWord);
