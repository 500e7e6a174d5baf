/*
 * Lays out and runs the dialog that the backup kinds share. The constructor registers the template
 * and binds the controls, onInitDialog fills them, and from then on each change of file, camera or
 * time comes through windowProc to validate, which switches the Start button. Start copies the
 * controls into the public fields before the window closes. Subclasses supply the filter, the
 * extension and the camera mask, and can replace the getters that validate and onStart read
 * through.
 */
#include "zezoz2/panels/backup/SaveBackupDialog.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/ui/ControlStyles.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Styles.h"
#include "uikit/AppConstants.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/MainWindowUtilities.h"
#include "zezoz2/panels/backup/BackupTarget.h"

using namespace platform::ui;

namespace {
constexpr uint32_t kStorageTemplate = 219;

// Templates 218 and 220 choose one camera from a list; 219 any cameras, with a password.
DialogTemplate backupTemplate(uint32_t templateId) {
    const bool storage = templateId == kStorageTemplate;
    // The storage layout has an extra row for the password, so what lies below moves down by 14
    // units: the preview box from 85 to 99, the buttons from 107 to 121.
    const int32_t low = storage ? 14 : 0;
    constexpr uint32_t kPicker = DTS_UPDOWN | WS_BORDER | WS_TABSTOP;
    DialogTemplate dialog;
    dialog.caption = storage ? L"Backup" : templateId == 218 ? L"Save as MP4" : L"Save as AVI";
    dialog.rect = storage ? dialogUnits(0, 0, 295, 139) : dialogUnits(0, 0, 293, 125);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    // The file box is disabled, so the user cannot type a path; onBrowse fills it after checking
    // the folder.
    dialog.items = {
        {L"STATIC", L"", SaveBackupDialog::kFileLabel, dialogUnits(10, 12, 50, 12), SS_LEFT},
        {L"EDIT", L"", SaveBackupDialog::kFileEdit, dialogUnits(66, 12, 147, 12),
         ES_AUTOHSCROLL | WS_BORDER | WS_DISABLED},
        {L"BUTTON", L"...", SaveBackupDialog::kBrowseButton, dialogUnits(215, 12, 14, 13), WS_TABSTOP},
        {L"STATIC", L"", SaveBackupDialog::kFromLabel, dialogUnits(10, 34, 50, 12), SS_LEFT},
        {L"STATIC", L"", SaveBackupDialog::kToLabel, dialogUnits(10, 49, 50, 12), SS_LEFT},
        {CDateTimeCtrl::kClassName, L"", SaveBackupDialog::kFromDate, dialogUnits(66, 34, 75, 12), kPicker},
        {CDateTimeCtrl::kClassName, L"", SaveBackupDialog::kFromTime, dialogUnits(148, 34, 80, 12),
         kPicker | DTS_TIMEFORMAT},
        {CDateTimeCtrl::kClassName, L"", SaveBackupDialog::kToDate, dialogUnits(66, 49, 75, 12), kPicker},
        {CDateTimeCtrl::kClassName, L"", SaveBackupDialog::kToTime, dialogUnits(148, 49, 80, 12),
         kPicker | DTS_TIMEFORMAT},
        {L"STATIC", L"", SaveBackupDialog::kCameraLabel, dialogUnits(10, 64, 50, 12), SS_LEFT},
    };
    // Only one of the two camera controls is created. Without the drop-down list, _cameraList has
    // no widget, which the code below tests before using it.
    if (storage) {
        dialog.items.push_back(
            {L"BUTTON", L"", SaveBackupDialog::kCameraButton, dialogUnits(66, 64, 162, 12), WS_TABSTOP});
        dialog.items.push_back({L"BUTTON", L"", SaveBackupDialog::kAuthenticationBox, dialogUnits(66, 85, 90, 12),
                                BS_AUTOCHECKBOX | WS_TABSTOP});
        dialog.items.push_back(
            {L"BUTTON", L"", SaveBackupDialog::kPasswordButton, dialogUnits(161, 85, 66, 12), WS_TABSTOP});
    } else {
        dialog.items.push_back({L"COMBOBOX", L"", SaveBackupDialog::kCameraList, dialogUnits(66, 64, 78, 120),
                                CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP});
    }
    dialog.items.push_back({L"BUTTON", L"", SaveBackupDialog::kPreviewBox, dialogUnits(66, 85 + low, 220, 10),
                            BS_AUTOCHECKBOX | WS_TABSTOP});
    dialog.items.push_back({L"BUTTON", L"", SaveBackupDialog::kStartButton, dialogUnits(94, 107 + low, 50, 14),
                            BS_DEFPUSHBUTTON | WS_TABSTOP});
    dialog.items.push_back({L"BUTTON", L"", IDCANCEL, dialogUnits(147, 107 + low, 50, 14), WS_TABSTOP});
    return dialog;
}

SYSTEMTIME systemTimeOf(const DateTime& time) {
    SYSTEMTIME value;
    value.wYear = static_cast<uint16_t>(time.getYear());
    value.wMonth = static_cast<uint16_t>(time.getMonth());
    value.wDay = static_cast<uint16_t>(time.getDay());
    value.wDayOfWeek = static_cast<uint16_t>(Date::dayOfWeek(time.getYear(), time.getMonth(), time.getDay()));
    value.wHour = static_cast<uint16_t>(time.getTime().getHour());
    value.wMinute = static_cast<uint16_t>(time.getTime().getMinute());
    value.wSecond = static_cast<uint16_t>(time.getTime().getSecond());
    return value;
}
} // namespace

// The count is capped at kMaxCameras, so a recorder announcing 64 gets 32. That also bounds the
// shift in listedCameraMask.
SaveBackupDialog::SaveBackupDialog(uint32_t templateId, uint32_t cameraCount, const DateTime& referenceTime,
                                   CWnd* parent)
    : AbstractSetupDialog(templateId, kNoTab, parent), _cameraCount(std::min(cameraCount, kMaxCameras)),
      _referenceTime(referenceTime) {
    DialogTemplates::add(templateId, backupTemplate(templateId));
    bindControl(kFileEdit, _fileEdit);
    bindControl(kCameraList, _cameraList);
    bindControl(kFromDate, _fromDate);
    bindControl(kFromTime, _fromTime);
    bindControl(kToDate, _toDate);
    bindControl(kToTime, _toTime);
    bindControl(kPreviewBox, _previewBox);
}

// The quoted characters are literal separators. Ids run from 0 to 8 in three groups of year, month
// or day first, each with "-", "." and "/": id 4 is MM.dd.yyyy. An id outside the range falls back
// to the first picture.
std::wstring SaveBackupDialog::datePicture(int32_t dateFormatId) {
    static const wchar_t* const kPictures[] = {
        L"yyyy'-'MM'-'dd", L"yyyy'.'MM'.'dd", L"yyyy'/'MM'/'dd", L"MM'-'dd'-'yyyy", L"MM'.'dd'.'yyyy",
        L"MM'/'dd'/'yyyy", L"dd'-'MM'-'yyyy", L"dd'.'MM'.'yyyy", L"dd'/'MM'/'yyyy",
    };
    return dateFormatId >= 0 && dateFormatId <= 8 ? kPictures[dateFormatId] : kPictures[0];
}

std::wstring SaveBackupDialog::timePicture(int32_t timeFormatId) {
    // "hh" with "tt" is the 12-hour clock with its AM/PM mark, "HH" the 24-hour one.
    return timeFormatId == 0 ? L"hh':'mm':'ss tt" : L"HH':'mm':'ss";
}

const CDateTimeCtrl& SaveBackupDialog::picker(uint32_t id) const {
    switch (id) {
    case kFromDate: return _fromDate;
    case kFromTime: return _fromTime;
    case kToDate: return _toDate;
    // An id other than the first three ends up here, so callers must pass a picker id.
    default: return _toTime;
    }
}

CDateTimeCtrl& SaveBackupDialog::picker(uint32_t id) {
    // Reuses the const lookup; casting const away is valid because this overload runs on a
    // non-const dialog.
    return const_cast<CDateTimeCtrl&>(std::as_const(*this).picker(id));
}

bool SaveBackupDialog::onInitDialog() {
    AbstractSetupDialog::onInitDialog();
    for (const auto& [id, key] : {std::pair{kFileLabel, "IDS_FILE"}, {kCameraLabel, "IDS_CAMERA"},
                                  {kPreviewBox, "IDS_SHOW_PLAYBACK_DATA"}, {kStartButton, "IDS_START"},
                                  {uint32_t(IDCANCEL), "IDS_CLOSE"}, {kFromLabel, "IDS_FROM"}, {kToLabel, "IDS_TO"}}) {
        setDlgItemText(id, languageText(key));
    }
    const AppConstants* constants = AppConstants::getInstance();
    const std::wstring date = datePicture(constants->getDateFormatId());
    const std::wstring time = timePicture(constants->getTimeFormatId());
    const SYSTEMTIME reference = systemTimeOf(_referenceTime);
    // All four pickers start from the same moment, so From equals To and, unless a subclass
    // changes the getters, Start stays disabled until the interval is widened.
    for (CDateTimeCtrl* picker : {&_fromDate, &_fromTime, &_toDate, &_toTime}) {
        picker->setFormat(picker == &_fromDate || picker == &_toDate ? date : time);
        picker->setTime(reference);
    }
    if (_cameraList.widget()) {
        // Cameras are added in order, so list index 0 is CAM1; listedCameraMask relies on that.
        for (uint32_t camera = 1; camera <= _cameraCount; ++camera) {
            _cameraList.addString(L"CAM" + std::to_wstring(camera));
        }
    }
    validate();
    return true;
}

bool SaveBackupDialog::validate() {
    // The interval must be strictly positive, as equal times fail lessThan. A layout without the
    // drop-down list skips the selection test and depends on cameraMask alone.
    const bool valid = !getFileName().empty() && (!_cameraList.widget() || _cameraList.getCurSel() >= 0) &&
                       getFrom().lessThan(getTo()) && !cameraMask().isEmpty();
    enableStart(valid);
    return valid;
}

void SaveBackupDialog::enableStart(bool enable) {
    // The button must exist, which windowProc makes sure of through hasControls.
    getDlgItem(kStartButton)->enableWindow(enable);
}

bool SaveBackupDialog::hasControls() const {
    return getDlgItem(kStartButton) != nullptr;
}

// Each picker holds a full date and time, but only the date half of one and the time half of the
// other are used. Seconds are the finest step.
DateTime SaveBackupDialog::fieldsOf(uint32_t dateId, uint32_t timeId) const {
    SYSTEMTIME date;
    SYSTEMTIME time;
    picker(dateId).getTime(date);
    picker(timeId).getTime(time);
    return DateTime(date.wYear, date.wMonth, date.wDay, time.wHour, time.wMinute, time.wSecond, 0);
}

DateTime SaveBackupDialog::getFromFields() const {
    return fieldsOf(kFromDate, kFromTime);
}

DateTime SaveBackupDialog::getToFields() const {
    return fieldsOf(kToDate, kToTime);
}

BitMask32 SaveBackupDialog::listedCameraMask() const {
    const int chosen = _cameraList.widget() ? _cameraList.getCurSel() : -1;
    // Index 3, which is CAM4, gives 1 << 3 = 8. Nothing chosen is index -1 and must not reach the
    // shift.
    return BitMask32(chosen >= 0 ? 1u << chosen : 0u);
}

std::wstring SaveBackupDialog::getFileName() const {
    return _fileEdit.getWindowText();
}

bool SaveBackupDialog::isPreviewChecked() const {
    return _previewBox.getCheck() == BST_CHECKED;
}

void SaveBackupDialog::onBrowse() {
    CFileDialog dialog(false, extension(), std::wstring(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, fileFilter(), this);
    dialog.setKind(FileKind::Videos);
    if (dialog.doModal() != IDOK) {
        return;
    }
    const std::filesystem::path chosen(dialog.getPathName());
    // Checked here so that an unsuitable folder is refused at once, not when the backup starts;
    // the name chosen earlier then stays in the box.
    if (isUnwritableBackupFolder(chosen.parent_path().string())) {
        const std::wstring text =
            MainWindowUtilities::withArgument(languageText("IDS_FOLDER_NOT_WRITABLE"), chosen.parent_path().wstring());
        messageBox(this, text, productName(), MB_OK | MB_ICONWARNING);
        return;
    }
    // The change of text comes back as EN_CHANGE, and onCommand then validates the new choice.
    _fileEdit.setWindowText(dialog.getPathName());
}

// The getters read live controls, so everything is copied before endDialog; the caller reads the
// copies once the window is gone.
void SaveBackupDialog::onStart() {
    fileName = getFileName();
    mask = cameraMask();
    from = getFrom();
    to = getTo();
    preview = isPreviewChecked();
    endDialog(IDOK);
}

bool SaveBackupDialog::onCommand(uint32_t id, uint16_t code) {
    if (id == kBrowseButton && code == BN_CLICKED) {
        onBrowse();
        return true;
    }
    if (id == kStartButton && code == BN_CLICKED) {
        onStart();
        return true;
    }
    // Both events can make the choice valid or invalid. Other commands return false and go on to
    // the base class, Cancel among them.
    if ((id == kFileEdit && code == EN_CHANGE) || (id == kCameraList && code == CBN_SELCHANGE)) {
        validate();
        return true;
    }
    return false;
}

LRESULT SaveBackupDialog::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    // Without the Start button, before the controls are created or after they are gone, validate
    // would have nothing to enable, so messages go straight to the base class.
    if (!hasControls()) {
        return AbstractSetupDialog::windowProc(message, wParam, lParam);
    }
    if (message == WM_COMMAND && onCommand(loWord(wParam), hiWord(wParam))) {
        return 0;
    }
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The range test works because the four picker ids are consecutive, 2207 to 2210; keep
        // them so when adding controls.
        if (header && header->code == DTN_DATETIMECHANGE && header->idFrom >= kFromDate &&
            header->idFrom <= kToTime) {
            validate();
            return 0;
        }
    }
    return AbstractSetupDialog::windowProc(message, wParam, lParam);
}
