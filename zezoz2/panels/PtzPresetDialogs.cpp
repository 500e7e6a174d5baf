/*
 * Builds the two small preset dialogs from templates made in code rather than from resources. Each
 * constructor hands the base class a template id, registers the template under that id and binds
 * its control to a member. When the dialog opens, onInitDialog sets the language's texts and the
 * starting value and centres the window over the panel. On OK the control's state is copied into a
 * member before the dialog ends, and the caller reads it there through the getter.
 */
#include "zezoz2/panels/PtzPresetDialogs.h"

#include "platform/ui/ControlStyles.h"
#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"

using namespace platform::ui;

namespace {
DialogTemplate labelTemplate() {
    DialogTemplate dialog;
    dialog.rect = dialogUnits(0, 0, 137, 39);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.items = {
        {L"EDIT", L"", PtzPresetLabelDialog::kLabelEdit, dialogUnits(5, 6, 127, 12),
         ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {L"BUTTON", L"OK", IDOK, dialogUnits(17, 23, 50, 13), BS_DEFPUSHBUTTON | WS_TABSTOP},
        {L"BUTTON", L"Cancel", IDCANCEL, dialogUnits(69, 23, 50, 13), WS_TABSTOP},
    };
    return dialog;
}

DialogTemplate presetTemplate() {
    DialogTemplate dialog;
    dialog.rect = dialogUnits(0, 0, 114, 45);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    // The height 121 of the combo box covers its dropped-down list as well, which is why it
    // exceeds the dialog's own 45 units.
    dialog.items = {
        {L"COMBOBOX", L"", CGotoPresetDialog::kPresetList, dialogUnits(7, 6, 100, 121),
         CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
        {L"BUTTON", L"OK", IDOK, dialogUnits(7, 24, 50, 14), BS_DEFPUSHBUTTON | WS_TABSTOP},
        {L"BUTTON", L"Cancel", IDCANCEL, dialogUnits(57, 24, 50, 14), WS_TABSTOP},
    };
    return dialog;
}

// The language's text with its "%d" replaced by the number; the text is never used as a format.
std::wstring withNumber(const std::wstring& text, int32_t number) {
    std::wstring result = text;
    // Only the first "%d" is replaced, and a text without one comes back unchanged: "Preset %d"
    // with 5 gives "Preset 5".
    if (const size_t at = result.find(L"%d"); at != std::wstring::npos) {
        result.replace(at, 2, std::to_wstring(number));
    }
    return result;
}

void nameButtons(CDialog& dialog) {
    dialog.setDlgItemText(IDOK, languageText("IDS_OK"));
    dialog.setDlgItemText(IDCANCEL, languageText("IDS_CANCEL"));
}
} // namespace

PtzPresetLabelDialog::PtzPresetLabelDialog(CWnd* panel, int32_t index, const std::wstring& label)
    : CDialog(kTemplateId, panel), _panel(panel), _index(index), _label(label) {
    DialogTemplates::add(kTemplateId, labelTemplate());
    bindControl(kLabelEdit, _edit);
}

bool PtzPresetLabelDialog::onInitDialog() {
    CDialog::onInitDialog();
    // The index counts from 0 and the title from 1, so index 0 is shown as preset 1.
    setWindowText(withNumber(languageText("IDS_PTZ_PRESET_WITH_ID"), _index + 1));
    nameButtons(*this);
    _edit.limitText(kMaxLength);
    // A longer label is cut to the same 16 characters that the edit accepts.
    _edit.setWindowText(_label.substr(0, kMaxLength));
    centerWindow(_panel);
    return true;
}

void PtzPresetLabelDialog::onOK() {
    // Read before the dialog ends, while the edit still has its window. Without OK, _label stays
    // as the constructor received it.
    _label = _edit.getWindowText();
    endDialog(IDOK);
}

CGotoPresetDialog::CGotoPresetDialog(CWnd* panel, bool setMode)
    : CDialog(kTemplateId, panel), _panel(panel), _setMode(setMode) {
    DialogTemplates::add(kTemplateId, presetTemplate());
    bindControl(kPresetList, _list);
}

bool CGotoPresetDialog::onInitDialog() {
    CDialog::onInitDialog();
    setWindowText(languageText(_setMode ? "IDS_SET_PRESET" : "IDS_MOVE_TO_PRESET"));
    nameButtons(*this);
    for (int32_t preset = kFirstPreset; preset <= kLastPreset; ++preset) {
        _list.addString(std::to_wstring(preset));
    }
    _list.setCurSel(0);
    centerWindow(_panel);
    return true;
}

void CGotoPresetDialog::onOK() {
    // A position of -1, from a missing window or an empty selection, falls back to the first
    // preset. Otherwise position 0 is preset 17 and position 238 is preset 255.
    const int32_t position = _list.getSafeHwnd() ? _list.getCurSel() : -1;
    _preset = kFirstPreset + (position < 0 ? 0 : position);
    endDialog(IDOK);
}
