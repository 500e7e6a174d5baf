#pragma once

#include <string>

#include "basekit/DateTime.h"
#include "platform/com/Bstr.h"

// A text property of an info object: an owned BSTR, null until set.
class BstrField {
public:
    BstrField() = default;
    BstrField(const BstrField&) = delete;
    BstrField& operator=(const BstrField&) = delete;
    ~BstrField() { SysFreeString(_text); }

    // No change when text is the string held; else the old string is freed and a copy of text kept
    // (none for null). E_OUTOFMEMORY, the old string kept, when the copy cannot be made.
    HRESULT assign(BSTR text);
    // The same for a wide text: no change when the text held equals it.
    HRESULT assign(const std::wstring& text);
    // A new copy for the caller, null when nothing is set: E_POINTER for a null out, E_OUTOFMEMORY
    // when the copy cannot be made.
    HRESULT copyTo(BSTR* out) const;
    std::wstring text() const { return platform::com::bstrText(_text); }

private:
    BSTR _text = nullptr;
};

// A new BSTR of text for a caller (null for an empty text): E_POINTER for a null out, E_OUTOFMEMORY
// when it cannot be allocated.
HRESULT copyTextTo(const std::wstring& text, BSTR* out);

// A value for a caller's out slot; E_POINTER for a null slot.
template <typename T> HRESULT giveValue(T* out, T value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}
