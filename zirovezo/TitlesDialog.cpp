/*
 * Builds the dialog's layout in code, fills the edits from a copy of the titles record and writes
 * them back on OK. The constructor registers the template, which has to happen before the dialog
 * is created. onInitDialog and onOK both go by cameraCount, so the edits that are written back are
 * the ones that were filled. Until OK the record keeps the titles it came with, so a cancelled
 * dialog changes nothing.
 */
#include "zirovezo/TitlesDialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/sys/CodePage.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Edit.h"
#include "zirovezo/ControlStrings.h"

using namespace platform::ui;
using platform::gfx::CRect;

namespace {

constexpr uint32_t kNoId = 0xFFFF;
constexpr int32_t kRowHeight = 26;
constexpr int32_t kTitleCharacters = 32;

DialogTemplate titlesTemplate() {
    DialogTemplate dialog;
    dialog.caption = L"Titles";
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    // Two columns of eight cameras, the buttons below.
    for (int32_t i = 0; i < TitleInfo::kTitleCount; ++i) {
        // Index 9 falls in column 1 and row 1: its label reads "10." and its edit's row starts at
        // left 242, top 38.
        const int32_t column = i / 8;
        const int32_t top = 12 + (i % 8) * kRowHeight;
        const int32_t left = 12 + column * 230;
        dialog.items.push_back({L"STATIC", std::to_wstring(i + 1) + L".", kNoId, CRect(left, top + 3, left + 30, top + 20),
                                SS_RIGHT});
        dialog.items.push_back({L"EDIT", L"", TitlesDialog::kFirstEdit + uint32_t(i),
                                CRect(left + 36, top, left + 216, top + 22), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP});
    }
    // Eight rows of 26 end at 220, so the buttons start at 230 and the dialog is 268 high. Another
    // row height moves both along.
    const int32_t buttons = 12 + 8 * kRowHeight + 10;
    dialog.items.push_back({L"BUTTON", L"OK", IDOK, CRect(270, buttons, 350, buttons + 26), BS_DEFPUSHBUTTON | WS_TABSTOP});
    dialog.items.push_back({L"BUTTON", L"Cancel", IDCANCEL, CRect(364, buttons, 444, buttons + 26), WS_TABSTOP});
    dialog.rect = CRect(0, 0, 460, buttons + 38);
    return dialog;
}

} // namespace

TitlesDialog::TitlesDialog(uint32_t languageId, const TitleInfo& titles, CWnd* parent)
    : CDialog(kTemplateId, parent), _languageId(languageId), _titles(titles) {
    DialogTemplates::add(kTemplateId, titlesTemplate());
}

int32_t TitlesDialog::cameraCount() const {
    // The count is a byte of the record and may exceed the sixteen titles there is room for; the
    // cut keeps the loops inside the array.
    return std::min<int32_t>(_titles.bytes[1], TitleInfo::kTitleCount);
}

bool TitlesDialog::onInitDialog() {
    CDialog::onInitDialog();
    const int32_t count = cameraCount();
    for (int32_t i = 0; i < TitleInfo::kTitleCount; ++i) {
        auto* edit = static_cast<CEdit*>(getDlgItem(kFirstEdit + uint32_t(i)));
        if (!edit) continue;
        if (i < count) {
            edit->limitText(kEditLimit);
            // A title that fills its field has no terminating zero, so the length is bounded by
            // the field size.
            std::wstring title = platform::sys::utf8ToWide(
                std::string(_titles.titles[i], strnlen(_titles.titles[i], TitleInfo::kTitleSize)));
            edit->setWindowText(title.substr(0, kTitleCharacters));
        } else {
            // Edits past the camera count stay empty as well, and onOK does not read them.
            edit->enableWindow(false);
        }
    }
    setWindowText(controlString(1004, _languageId));
    setDlgItemText(IDOK, controlString(1000, _languageId));
    setDlgItemText(IDCANCEL, controlString(1001, _languageId));
    centerWindow();
    return true;
}

void TitlesDialog::onOK() {
    const int32_t count = cameraCount();
    for (int32_t i = 0; i < count; ++i) {
        const std::wstring text = getDlgItemText(kFirstEdit + uint32_t(i)).substr(0, kTitleCharacters);
        // Characters and bytes differ: 11 characters of three bytes each make 33 bytes, and the
        // cut leaves 10 of them, 30 bytes. The copy below relies on this bound.
        const std::string title = platform::sys::cutUtf8(platform::sys::wideToUtf8(text), TitleInfo::kTitleSize);
        // Clears the field first, so that no tail of a longer old title remains behind a shorter
        // new one.
        std::memset(_titles.titles[i], 0, sizeof _titles.titles[i]);
        std::memcpy(_titles.titles[i], title.data(), title.size());
    }
    endDialog(IDOK);
}
