/*
 * Shows the three public values in the controls and takes them back on OK. onInitDialog copies
 * fontSize, position and hide into the size box, the radio buttons and the check box, so the
 * caller has to set them before running the dialog. onOK writes them back once the size has been
 * accepted.
 */
#include "zezoz2/dialogs/setup/DateTimeOSDSetupDialog.h"

#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ControlStyles.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/setup/FontSizeField.h"

using namespace platform::ui;

namespace {
// The radio ids run from kFirstPosition, 3103, to 3108, and kHideCheck is 3109, so one more
// position would collide with it.
constexpr int32_t kPositions = 6;

DialogTemplate osdTemplate() {
    DialogTemplate dialog;
    dialog.caption = L"OSD";
    dialog.rect = dialogUnits(0, 0, 227, 124);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    const uint32_t first = DateTimeOSDSetupDialog::kFirstPosition;
    // The buttons form two rows of three, numbered left to right: position 4 is the middle of the
    // lower row. WS_GROUP on the first button and on the Hide box bounds the radio group, so
    // checking one position clears the other five.
    dialog.items = {
        {L"STATIC", L"Size", DateTimeOSDSetupDialog::kSizeLabel, dialogUnits(10, 12, 70, 12), SS_LEFT},
        {L"COMBOBOX", L"", DateTimeOSDSetupDialog::kSizeCombo, dialogUnits(86, 12, 78, 131),
         CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP},
        {L"STATIC", L"Position", DateTimeOSDSetupDialog::kPositionLabel, dialogUnits(10, 27, 70, 12), SS_LEFT},
        {L"STATIC", L"", 0xFFFF, dialogUnits(86, 29, 78, 50), SS_GRAYFRAME},
        {L"BUTTON", L"", first, dialogUnits(92, 34, 8, 10), BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
        {L"BUTTON", L"", first + 1, dialogUnits(122, 34, 8, 10), BS_AUTORADIOBUTTON},
        {L"BUTTON", L"", first + 2, dialogUnits(152, 34, 8, 10), BS_AUTORADIOBUTTON},
        {L"BUTTON", L"", first + 3, dialogUnits(92, 64, 8, 10), BS_AUTORADIOBUTTON},
        {L"BUTTON", L"", first + 4, dialogUnits(122, 64, 8, 10), BS_AUTORADIOBUTTON},
        {L"BUTTON", L"", first + 5, dialogUnits(152, 64, 8, 10), BS_AUTORADIOBUTTON},
        {L"BUTTON", L"Hide", DateTimeOSDSetupDialog::kHideCheck, dialogUnits(86, 84, 78, 10),
         BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP},
        {L"BUTTON", L"OK", IDOK, dialogUnits(61, 104, 50, 14), BS_DEFPUSHBUTTON | WS_TABSTOP},
        {L"BUTTON", L"Cancel", IDCANCEL, dialogUnits(114, 104, 50, 14), WS_TABSTOP},
    };
    return dialog;
}
} // namespace

DateTimeOSDSetupDialog::DateTimeOSDSetupDialog(CWnd* parent) : AbstractSetupDialog(kTemplateId, IDOK, parent) {
    DialogTemplates::add(kTemplateId, osdTemplate());
}

bool DateTimeOSDSetupDialog::onInitDialog() {
    AbstractSetupDialog::onInitDialog();
    setWindowText(languageText("IDS_OSD"));
    setDlgItemText(kSizeLabel, languageText("IDS_SIZE"));
    setDlgItemText(kPositionLabel, languageText("IDS_POSITION"));
    setDlgItemText(kHideCheck, languageText("IDS_HIDE"));
    setDlgItemText(IDOK, languageText("IDS_OK"));
    setDlgItemText(IDCANCEL, languageText("IDS_CANCEL"));
    auto& sizes = *static_cast<CComboBox*>(getDlgItem(kSizeCombo));
    FontSizeField::fill(sizes);
    // The size is set as text and not as a selection, so that a size missing from the drop-down
    // entries is shown too.
    sizes.setWindowText(std::to_wstring(fontSize));
    for (int32_t at = 0; at < kPositions; ++at) {
        static_cast<CButton*>(getDlgItem(kFirstPosition + static_cast<uint32_t>(at)))
            ->setCheck(at == position ? BST_CHECKED : BST_UNCHECKED);
    }
    static_cast<CButton*>(getDlgItem(kHideCheck))->setCheck(hide ? BST_CHECKED : BST_UNCHECKED);
    return true;
}

void DateTimeOSDSetupDialog::onOK() {
    int32_t size = 0;
    // A refused size leaves the dialog open with all three values untouched.
    if (!FontSizeField::read(*this, *static_cast<CComboBox*>(getDlgItem(kSizeCombo)), size)) {
        return;
    }
    fontSize = size;
    for (int32_t at = 0; at < kPositions; ++at) {
        if (static_cast<CButton*>(getDlgItem(kFirstPosition + static_cast<uint32_t>(at)))->getCheck() ==
            BST_CHECKED) {
            // Without a checked button, position keeps its previous value.
            position = at;
        }
    }
    hide = static_cast<CButton*>(getDlgItem(kHideCheck))->getCheck() == BST_CHECKED;
    endDialog(IDOK);
}
