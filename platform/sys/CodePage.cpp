/*
 * Converts text between the process's ANSI code page, UTF-8, UTF-16 and wide strings. The public
 * functions choose the encodings and a replacement, and one shared iconv loop does the work with
 * descriptors cached per thread. Pure ASCII skips iconv, except in the two UTF-16 functions. Bad
 * input does not stop a conversion, but an encoding pair that iconv does not support gives an
 * empty string.
 */
#include "platform/sys/CodePage.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <string>
#include <iconv.h>
#include <vector>

namespace platform::sys {
namespace {
// One setting for the whole process; atomic, so that it can be switched while other threads
// convert. A conversion reads it once and keeps that page to its end.
std::atomic<CodePage> currentPage{CodePage::Utf8};

const char* iconvName(CodePage page) { return page == CodePage::Cp949 ? "CP949" : "UTF-8"; }

// The thread's conversion descriptors, opened once per pair of encodings and closed with the thread.
class Converters {
public:
    Converters() = default;
    Converters(const Converters&) = delete;
    Converters& operator=(const Converters&) = delete;
    ~Converters() {
        for (const Entry& entry : _entries) {
            iconv_close(entry.cd);
        }
    }
    // A descriptor in its initial state; (iconv_t)-1 when the pair is not supported.
    iconv_t get(const char* to, const char* from) {
        for (const Entry& entry : _entries) {
            if (entry.to == to && entry.from == from) {
                // An earlier text may have ended in the middle of a sequence; the reset keeps that
                // state out of the next conversion.
                iconv(entry.cd, nullptr, nullptr, nullptr, nullptr);
                return entry.cd;
            }
        }
        const iconv_t cd = iconv_open(to, from);
        // A failed open is not stored, so the destructor closes only valid descriptors and the
        // next call tries again.
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            _entries.push_back({to, from, cd});
        }
        return cd;
    }

private:
    struct Entry {
        std::string to;
        std::string from;
        iconv_t cd;
    };
    std::vector<Entry> _entries;
};

// One iconv conversion; an input sequence that does not convert is replaced and skipped.
std::string convert(const char* to, const char* from, const char* input, size_t inputSize, const char* replacement,
                    size_t replacementSize, size_t unit) {
    // A conversion descriptor carries state and must not be used by two threads at once, hence one
    // cache for each thread.
    thread_local Converters converters;
    iconv_t cd = converters.get(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::string();
    }
    std::string out;
    std::array<char, 4096> chunk;
    char* in = const_cast<char*>(input);
    size_t inLeft = inputSize;
    while (inLeft > 0) {
        char* dst = chunk.data();
        size_t dstLeft = chunk.size();
        const size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        // What was converted before an error is kept, so the output is appended before the result
        // is examined.
        out.append(chunk.data(), chunk.size() - dstLeft);
        if (rc == static_cast<size_t>(-1)) {
            // Only the chunk is full: iconv has moved the input pointer on, and the next round
            // continues from there.
            if (errno == E2BIG) {
                continue;
            }
            // EILSEQ or EINVAL: replace one input unit and go on.
            out.append(replacement, replacementSize);
            // The unit is the input's code unit size: 1 for byte text, 2 for UTF-16 and the size
            // of wchar_t for wide text. The UTF-8 bytes 41 FF 42 thus give "A", the replacement
            // and "B". The minimum keeps a cut-off unit at the end from taking the count below
            // zero.
            const size_t skip = inLeft < unit ? inLeft : unit;
            in += skip;
            inLeft -= skip;
        }
    }
    return out;
}

// Plain ASCII reads the same in every code page here, so it needs no converter.
bool isAscii(const std::string& text) {
    for (const char c : text) {
        // The cast matters where char is signed, as bytes from 0x80 up would compare as negative.
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

std::wstring toWide(const char* from, const std::string& text) {
    if (isAscii(text)) {
        return std::wstring(text.begin(), text.end());
    }
    // The replacement goes into the output without conversion, so it must already be in the target
    // encoding: here one whole wide character, which keeps the byte count divisible below.
    const char32_t replacement = U'\uFFFD';
    const std::string bytes = convert("WCHAR_T", from, text.data(), text.size(),
                                      reinterpret_cast<const char*>(&replacement), sizeof replacement, 1);
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

std::string fromWide(const char* to, const std::wstring& text) {
    bool ascii = true;
    for (const wchar_t c : text) {
        ascii = ascii && c >= 0 && c < 0x80;
    }
    if (ascii) {
        return std::string(text.begin(), text.end());
    }
    // A character that the target page lacks becomes a question mark. Skipping a whole wchar_t
    // keeps the input aligned to characters.
    return convert(to, "WCHAR_T", reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t), "?", 1,
                   sizeof(wchar_t));
}
} // namespace

CodePage ansiCodePage() { return currentPage.load(); }
void setAnsiCodePage(CodePage page) { currentPage.store(page); }

std::wstring ansiToWide(const std::string& text) { return toWide(iconvName(ansiCodePage()), text); }
std::string wideToAnsi(const std::wstring& text) { return fromWide(iconvName(ansiCodePage()), text); }
std::wstring utf8ToWide(const std::string& text) { return toWide("UTF-8", text); }
std::string wideToUtf8(const std::wstring& text) { return fromWide("UTF-8", text); }

std::string cutUtf8(std::string text, size_t limit) {
    if (text.size() <= limit) return text;
    // text[end] is the first byte to be cut off. While it is a continuation byte (10xxxxxx), the
    // cut would split a character, so it moves back to the lead byte. The bytes 61 C3 A9 with a
    // limit of 2 become just 61.
    size_t end = limit;
    while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

std::u16string wideToUtf16(const std::wstring& text) {
    const char16_t replacement = u'\uFFFD';
    // Naming the byte order keeps iconv from writing a byte order mark in front.
    const std::string bytes = convert("UTF-16LE", "WCHAR_T", reinterpret_cast<const char*>(text.data()),
                                      text.size() * sizeof(wchar_t), reinterpret_cast<const char*>(&replacement),
                                      sizeof replacement, sizeof(wchar_t));
    std::u16string out(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i) {
        // Joins the low byte and the high byte: U+1F600 arrives as 3D D8 00 DE and becomes the
        // surrogates 0xD83D and 0xDE00.
        out[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                       (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    }
    return out;
}

std::wstring utf16ToWide(const std::u16string& text) {
    std::string bytes(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        // The units are written low byte first, to match the UTF-16LE named below whatever the
        // machine's own order.
        bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    const char32_t replacement = U'\uFFFD';
    // A surrogate without its partner does not convert; with a unit of 2 it is replaced by one
    // U+FFFD and the text after it stays aligned.
    const std::string wide = convert("WCHAR_T", "UTF-16LE", bytes.data(), bytes.size(),
                                     reinterpret_cast<const char*>(&replacement), sizeof replacement, 2);
    return std::wstring(reinterpret_cast<const wchar_t*>(wide.data()), wide.size() / sizeof(wchar_t));
}

} // namespace platform::sys
