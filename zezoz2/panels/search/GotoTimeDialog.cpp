/*
 * Shows a small modal dialog with a time picker and two buttons, built from a template made in
 * code. The constructor registers the template and binds the picker, onInitDialog fills it from
 * the date and time members, and onOK writes the chosen time back. The caller reads the time
 * member afterwards.
 */
#include "zezoz2/panels/search/GotoTimeDialog.h"

#include "platform/ui/ControlStyles.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Styles.h"
#include "uikit/AppConstants.h"
#include "uikit/DialogSupport.h"

using namespace platform::ui;

namespace {
DialogTemplate gotoTimeTemplate() {
    DialogTemplate dialog;
    dialog.rect = dialogUnits(0, 0, 137, 39);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.items = {
        {CDateTimeCtrl::kClassName, L"", GotoTimeDialog::kPickerId, dialogUnits(7, 6, 123, 12),
         DTS_TIMEFORMAT | DTS_UPDOWN | WS_BORDER | WS_TABSTOP},
        {L"BUTTON", L"OK", IDOK, dialogUnits(17, 22, 50, 13), BS_DEFPUSHBUTTON | WS_TABSTOP},
        {L"BUTTON", L"Cancel", IDCANCEL, dialogUnits(70, 22, 50, 13), WS_TABSTOP},
    };
    return dialog;
}
} // namespace

GotoTimeDialog::GotoTimeDialog(const Date& date, const Time& time, CWnd* parent)
    : CDialog(kTemplateId, parent), date(date), time(time) {
    // Registered under the same id the base class was given, so it must be there before the dialog
    // is opened.
    DialogTemplates::add(kTemplateId, gotoTimeTemplate());
    bindControl(kPickerId, _picker);
}

bool GotoTimeDialog::onInitDialog() {
    CDialog::onInitDialog();
    setWindowText(languageText("IDS_GO_TO_TIME"));
    setDlgItemText(IDOK, languageText("IDS_OK"));
    setDlgItemText(IDCANCEL, languageText("IDS_CANCEL"));
    // The quotes make the colons literal. With format id 0, 15:05:09 appears as 03:05:09 with an
    // AM/PM marker, otherwise as 15:05:09.
    _picker.setFormat(AppConstants::getInstance()->getTimeFormatId() == 0 ? L"hh':'mm':'ss tt" : L"HH':'mm':'ss");
    SYSTEMTIME value;
    value.wYear = static_cast<uint16_t>(date.getYear());
    value.wMonth = static_cast<uint16_t>(date.getMonth());
    value.wDay = static_cast<uint16_t>(date.getDay());
    value.wDayOfWeek = static_cast<uint16_t>(Date::dayOfWeek(date.getYear(), date.getMonth(), date.getDay()));
    value.wHour = static_cast<uint16_t>(time.getHour());
    value.wMinute = static_cast<uint16_t>(time.getMinute());
    value.wSecond = static_cast<uint16_t>(time.getSecond());
    _picker.setTime(value);
    centerWindow(centringWindow ? centringWindow : getParent());
    return true;
}

void GotoTimeDialog::onOK() {
    // The picker is read before endDialog, while its window still exists. Only the time is taken
    // over, with zero as its last part; the date member stays as given.
    SYSTEMTIME value;
    _picker.getTime(value);
    time = Time(value.wHour, value.wMinute, value.wSecond, 0);
    endDialog(IDOK);
}

