#pragma once

#include <string>

#include "platform/com/Types.h"

// BSTR: UTF-16 text with a 32-bit byte-length prefix before the first character and a terminating
// zero; a null BSTR means the empty text.
BSTR SysAllocString(const char16_t* text);
BSTR SysAllocStringLen(const char16_t* text, uint32_t length);
void SysFreeString(BSTR text);
uint32_t SysStringLen(BSTR text);

namespace platform::com {

BSTR allocBstr(const std::wstring& text);
std::wstring bstrText(BSTR text);
std::u16string toUtf16(const std::wstring& text);
std::wstring fromUtf16(const char16_t* text, size_t length);

// An owned BSTR.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const std::wstring& text) : _text(allocBstr(text)) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(_text); }
    BSTR get() const { return _text; }
    BSTR* put() { SysFreeString(_text); _text = nullptr; return &_text; }
    BSTR detach() { BSTR t = _text; _text = nullptr; return t; }
    std::wstring text() const { return bstrText(_text); }

private:
    BSTR _text = nullptr;
};

} // namespace platform::com
