/*
 * Offers even font sizes in a combo box and turns its text, picked or typed, into a checked
 * number, with a warning to the user when that fails.
 */
#include "zezoz2/dialogs/setup/FontSizeField.h"

#include <cwctype>

#include "platform/ui/ComboBox.h"
#include "platform/ui/MessageBox.h"
#include "uikit/DialogSupport.h"

namespace FontSizeField {

void fill(platform::ui::CComboBox& sizes) {
    for (int32_t size = 12; size <= 40; size += 2) {
        sizes.addString(std::to_wstring(size));
    }
}

bool parse(const std::wstring& text, int32_t& size) {
    size_t at = 0;
    while (at < text.size() && std::iswspace(text[at])) {
        ++at;
    }
    int32_t value = 0;
    size_t digits = 0;
    for (; at < text.size() && std::iswdigit(text[at]); ++at, ++digits) {
        value = value * 10 + (text[at] - L'0');
        // Checked after each digit, so the value cannot overflow however long the text is: with a
        // limit of 72, "720" is rejected at its third digit.
        if (value > kMax) {
            return false;
        }
    }
    while (at < text.size() && std::iswspace(text[at])) {
        ++at;
    }
    if (digits == 0 || at != text.size() || value < kMin) {
        return false;
    }
    // Set only on success, so the caller's size survives a rejected text.
    size = value;
    return true;
}

bool read(platform::ui::CWnd& owner, platform::ui::CComboBox& sizes, int32_t& size) {
    if (parse(sizes.getWindowText(), size)) {
        return true;
    }
    platform::ui::messageBox(&owner, withRange(languageText("IDS_WARNING_MIN_MAX"), kMin, kMax), productName(),
                             platform::ui::MB_OK | platform::ui::MB_ICONWARNING);
    sizes.setFocus();
    return false;
}

} // namespace FontSizeField
