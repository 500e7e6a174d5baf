/*
 * Turns short texts into u32 constants that can be compared with the words of a stream's
 * CodecInfo, such as vendor() or codec(). fourCC is not constexpr, so the constants cannot be case
 * labels, and a choice between them needs comparisons with ==. A match is exact over all four
 * bytes: letter case, dots and trailing spaces count. The groups are plain u32 values of one type,
 * so the compiler will not notice a model constant compared with a codec word.
 */
#pragma once

#include <cstdint>

#include "codec/AudioInfo.h"
#include "codec/FourCC.h"

// The four-character codes of the streams' codec codes, packed once when the library loads.
struct CodecCodes {
    // Vendors.
    static inline const uint32_t VendorHiSi = fourCC("HiSi");
    static inline const uint32_t VendorVemo = fourCC("VEMO");
    // The dots belong to the code; its bytes in memory are 54 2E 49 2E.
    static inline const uint32_t VendorTI = fourCC("T.I.");
    static inline const uint32_t VendorAmba = fourCC("AMBA");
    static inline const uint32_t VendorQrln = fourCC("QRLN");
    static inline const uint32_t VendorNvt = fourCC("NVT.");

    // Models.
    static inline const uint32_t Model3510 = fourCC("3510");
    static inline const uint32_t Model3511 = fourCC("3511");
    static inline const uint32_t Model3515 = fourCC("3515");
    static inline const uint32_t Model3517 = fourCC("3517");
    static inline const uint32_t Model3520 = fourCC("3520");
    static inline const uint32_t Model3521 = fourCC("3521");
    // The lower-case d is byte 0x64. "352D" would pack to another word and not match.
    static inline const uint32_t Model352d = fourCC("352d");
    static inline const uint32_t Model3531 = fourCC("3531");
    static inline const uint32_t Model353a = fourCC("353a");
    static inline const uint32_t Model353d = fourCC("353d");
    static inline const uint32_t Model315t = fourCC("315t");
    static inline const uint32_t Model816x = fourCC("816x");
    // The trailing space fills the fourth byte with 0x20. Without it fourCC would pad with 0x00,
    // and the word would no longer equal one that carries the space.
    static inline const uint32_t ModelA5s = fourCC("A5s ");
    static inline const uint32_t ModelI320 = fourCC("I320");
    static inline const uint32_t ModelOnvf = fourCC("ONVF");
    static inline const uint32_t ModelSmv = fourCC("SMV ");

    // Video codecs.
    static inline const uint32_t CodecH264 = fourCC("h264");
    static inline const uint32_t CodecH265 = fourCC("h265");
    static inline const uint32_t CodecMjpg = fourCC("mjpg");
    static inline const uint32_t CodecMpg4 = fourCC("mpg4");

    // Audio codecs.
    static inline const uint32_t CodecApcm = fourCC("apcm");
    static inline const uint32_t CodecG711 = fourCC("g711");
    static inline const uint32_t CodecG726 = fourCC("g726");
    // Three letters and a space, bytes 61 61 63 20.
    static inline const uint32_t CodecAac = fourCC("aac ");
    static inline const uint32_t CodecPcm = fourCC("pcm ");

    // Sub-types: the G.711 law.
    static inline const uint32_t SubTypePcma = fourCC("pcma");
    // Differs from SubTypePcma in the last byte alone, 0x75 against 0x61, so a comparison has to
    // cover the whole word.
    static inline const uint32_t SubTypePcmu = fourCC("pcmu");

    // Variants: the G.726 bit rate ("16kb" and "16Kb" both stand for 16 kbit/s).
    static inline const uint32_t Variant16kb = fourCC("16kb");
    // Differs from Variant16kb in one byte, 0x4B against 0x6B, so code that accepts 16 kbit/s has
    // to test both constants.
    static inline const uint32_t Variant16Kb = fourCC("16Kb");
    static inline const uint32_t Variant24Kb = fourCC("24Kb");
    static inline const uint32_t Variant32Kb = fourCC("32Kb");
    static inline const uint32_t Variant40Kb = fourCC("40Kb");

    // Picture formats of extension tag 10.
    static inline const uint32_t FormatYV12 = fourCC("YV12");
    static inline const uint32_t FormatYV16 = fourCC("YV16");

    // The recorders' audio kinds.
    static inline const uint32_t AudioKindLpcm = AudioInfo::makeFourCC("lpcm");
    // This group is packed by AudioInfo::makeFourCC, so compare it with kinds packed the same way.
    // SubTypeDvi4 has the same text but comes from fourCC; do not swap one for the other.
    static inline const uint32_t AudioKindDvi4 = AudioInfo::makeFourCC("dvi4");
    static inline const uint32_t AudioKindImad = AudioInfo::makeFourCC("imad");
    static inline const uint32_t AudioKindVemo = AudioInfo::makeFourCC("vemo");

    // Defined, selecting nothing.
    static inline const uint32_t ProfileBase = fourCC("base");
    static inline const uint32_t ProfileMain = fourCC("main");
    static inline const uint32_t ProfileHigh = fourCC("high");
    static inline const uint32_t ProfileExt = fourCC("ext ");
    static inline const uint32_t SubTypeIma = fourCC("ima ");
    static inline const uint32_t SubTypeDvi4 = fourCC("dvi4");
    static inline const uint32_t SubTypeAclc = fourCC("aclc");
    static inline const uint32_t Version100 = fourCC("1.00");
    static inline const uint32_t Version300 = fourCC("3.00");
    static inline const uint32_t Version400 = fourCC("4.00");
    static inline const uint32_t Version500 = fourCC("5.00");
    static inline const uint32_t Variant32kb = fourCC("32kb");
    static inline const uint32_t Variant64Kb = fourCC("64Kb");
    static inline const uint32_t FormatNV12 = fourCC("NV12");
    static inline const uint32_t FormatYUV2 = fourCC("YUV2");
    static inline const uint32_t FormatYVYU = fourCC("YVYU");
    static inline const uint32_t FormatUYVY = fourCC("UYVY");
};
