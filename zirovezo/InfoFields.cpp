/*
 * Copies BSTR text in and out of info objects so that each side owns and frees its own string.
 */
#include "zirovezo/InfoFields.h"


namespace {

BSTR copyOf(BSTR text) {
    // Copying by stored length keeps zero characters inside the text.
    return text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
}

} // namespace

HRESULT BstrField::assign(BSTR text) {
    if (text == _text) return S_OK;
    BSTR copy = copyOf(text);
    if (text && !copy) return E_OUTOFMEMORY;
    // The old string goes only after the copy exists, so a failed allocation leaves the field
    // intact.
    SysFreeString(_text);
    _text = copy;
    return S_OK;
}

HRESULT BstrField::assign(const std::wstring& text) {
    // An unset field never counts as equal, so assigning empty text to it still allocates a
    // string.
    if (_text && text == this->text()) return S_OK;
    platform::com::Bstr copy(text);
    if (!copy.get()) return E_OUTOFMEMORY;
    SysFreeString(_text);
    _text = copy.detach();
    return S_OK;
}

HRESULT BstrField::copyTo(BSTR* out) const {
    if (!out) return E_POINTER;
    *out = copyOf(_text);
    return (_text && !*out) ? E_OUTOFMEMORY : S_OK;
}

HRESULT copyTextTo(const std::wstring& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (text.empty()) return S_OK;
    *out = platform::com::allocBstr(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}
