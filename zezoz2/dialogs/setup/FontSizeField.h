#pragma once

#include <cstdint>
#include <string>

#include "appdata/SetupLimits.h"

namespace platform::ui {
class CComboBox;
class CWnd;
} // namespace platform::ui

// The typed font sizes of the display settings (the camera title and the on-screen date and time): whole
// numbers from 6 to 72 in an editable list of 12 to 40 in steps of 2.
namespace FontSizeField {
constexpr int32_t kMin = setupLimit(kSetupTitleFontSize).low;
constexpr int32_t kMax = setupLimit(kSetupTitleFontSize).high;

// Fills the list with "12", "14", ... "40".
void fill(platform::ui::CComboBox& sizes);
// The whole number of the text (blanks around it allowed) when it lies in the range.
bool parse(const std::wstring& text, int32_t& size);
// Reads the combo's text; outside the range it says so in a warning box over the owner and answers false.
bool read(platform::ui::CWnd& owner, platform::ui::CComboBox& sizes, int32_t& size);
} // namespace FontSizeField
