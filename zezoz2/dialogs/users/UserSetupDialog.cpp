/*
 * Runs the modal editor for one user record. onInitDialog copies the record into the controls,
 * windowProc turns clicks and typing into updates of the boxes and the OK button, and onOK checks
 * the input and writes it back to the same record. The list of rights comes from
 * UserRights::shown(), so boxes, labels and authority bits stay in step. Some rights need another
 * one, and updateRightBoxes() keeps those pairs consistent after each change.
 */
#include "zezoz2/dialogs/users/UserSetupDialog.h"

#include <algorithm>

#include "appdata/User.h"
#include "appdata/UserContainer.h"
#include "oem/Oem.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/users/PasswordSetupDialog.h"
#include "zezoz2/dialogs/users/UserRights.h"

using namespace platform::ui;
using platform::gfx::CRect;

namespace {
using D = UserSetupDialog;

DialogTemplate userTemplate() {
    // An auto check box toggles itself before its click is reported, so the handlers below read
    // the new state and don't toggle it themselves.
    constexpr uint32_t kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
    DialogTemplate dialog;
    dialog.caption = L"Add User";
    dialog.rect = dialogUnits(0, 0, 227, 231);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    dialog.items = {
        {L"STATIC", L"", D::kNameLabel, dialogUnits(10, 12, 70, 12), SS_LEFT},
        {L"EDIT", L"", D::kNameEdit, dialogUnits(86, 12, 128, 12), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {L"STATIC", L"", D::kDescriptionLabel, dialogUnits(10, 27, 70, 12), SS_LEFT},
        {L"EDIT", L"", D::kDescriptionEdit, dialogUnits(86, 27, 128, 28),
         ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_BORDER | WS_TABSTOP},
        {L"BUTTON", L"", D::kPasswordButton, dialogUnits(86, 58, 128, 14), WS_TABSTOP},
        {L"BUTTON", L"", D::kAllCheck, dialogUnits(86, 92, 128, 10), kCheck},
        {L"BUTTON", L"", D::kSetupCheck, dialogUnits(86, 103, 128, 10), kCheck},
        {L"BUTTON", L"", D::kLiveCheck, dialogUnits(86, 114, 128, 10), kCheck},
        {L"BUTTON", L"", D::kPtzCheck, dialogUnits(86, 125, 128, 10), kCheck},
        {L"BUTTON", L"", D::kAlarmCheck, dialogUnits(86, 136, 128, 10), kCheck},
        {L"BUTTON", L"", D::kVoiceCheck, dialogUnits(86, 147, 128, 10), kCheck},
        {L"BUTTON", L"", D::kPlaybackCheck, dialogUnits(86, 158, 128, 10), kCheck},
        {L"BUTTON", L"", D::kBackupCheck, dialogUnits(86, 169, 128, 10), kCheck},
        {L"BUTTON", L"", D::kRemoteSetupCheck, dialogUnits(86, 180, 128, 10), kCheck},
        {L"BUTTON", L"", D::kUpgradeCheck, dialogUnits(86, 191, 128, 10), kCheck},
        {L"BUTTON", L"OK", IDOK, dialogUnits(61, 214, 50, 14), BS_DEFPUSHBUTTON | WS_TABSTOP},
        {L"BUTTON", L"Cancel", IDCANCEL, dialogUnits(114, 214, 50, 14), WS_TABSTOP},
    };
    return dialog;
}

// Each box whose right needs another, with the box of that right.
struct Dependency {
    // The box that has to be checked before the dependents can be chosen.
    uint32_t needed;
    std::vector<uint32_t> dependents;
};
// One level deep: no dependent here is itself needed by another box. updateRightBoxes() counts on
// that, as it doesn't go on to the dependents of a box it clears.
const std::vector<Dependency>& dependencies() {
    static const std::vector<Dependency> table = {
        {D::kLiveCheck, {D::kPtzCheck, D::kAlarmCheck, D::kVoiceCheck}},
        {D::kPlaybackCheck, {D::kBackupCheck}},
        {D::kRemoteSetupCheck, {D::kUpgradeCheck}},
    };
    return table;
}

std::wstring wide(const std::string& text) {
    return platform::sys::ansiToWide(text);
}
} // namespace

UserSetupDialog::UserSetupDialog(User& user, bool adding, CWnd* parent)
    : AbstractSetupDialog(kTemplateId, IDOK, parent), _user(user), _adding(adding) {
    DialogTemplates::add(kTemplateId, userTemplate());
    bindControl(kNameEdit, _name);
    bindControl(kDescriptionEdit, _description);
    // The order of shown() is kept. Without PTZ control the list lacks kPtzCheck, although the
    // template still creates that box.
    for (const UserRight& right : UserRights::shown()) {
        _rightBoxes.push_back(right.box);
    }
}

UserSetupDialog::~UserSetupDialog() = default;

bool UserSetupDialog::onInitDialog() {
    AbstractSetupDialog::onInitDialog();
    setWindowText(languageText(_adding ? "IDS_ADD_USER" : "IDS_EDIT_USER"));
    setDlgItemText(kNameLabel, languageText("IDS_NAME"));
    setDlgItemText(kDescriptionLabel, languageText("IDS_DESCRIPTION"));
    setDlgItemText(kPasswordButton, languageText("IDS_PASSWORD") + L"...");
    setDlgItemText(kAllCheck, languageText("IDS_ALL"));
    for (const UserRight& right : UserRights::shown()) {
        setDlgItemText(right.box, languageText(right.labelKey));
    }
    setDlgItemText(IDOK, languageText("IDS_OK"));
    setDlgItemText(IDCANCEL, languageText("IDS_CANCEL"));
    _name.limitText(kMaxNameLength);
    _description.limitText(kMaxDescriptionLength);
    _name.setWindowText(wide(_user.getName()));
    _description.setWindowText(wide(_user.getDescription()));
    // The hidden PTZ box would otherwise leave a gap in the column.
    if (std::find(_rightBoxes.begin(), _rightBoxes.end(), kPtzCheck) == _rightBoxes.end()) {
        closeUpWithoutPtz();
    }
    // The boxes must be set from the record first, because the pass below reads them. It clears a
    // dependent right whose needed one is missing: a record with backup but no playback opens with
    // backup unchecked and greyed, and OK then saves it without backup.
    showAuthority(_user.getAuthority());
    for (const Dependency& dependency : dependencies()) {
        updateRightBoxes(dependency.needed);
    }
    getDlgItem(IDOK)->enableWindow(!_name.getWindowText().empty());
    // This comes last because the dependency pass above enables boxes again. The password button
    // is left out, so it stays usable for the default user.
    if (UserRights::isDefaultUser(wide(_user.getName()))) {
        for (uint32_t id : {kNameLabel, kNameEdit, kDescriptionLabel, kDescriptionEdit, kAllCheck}) {
            getDlgItem(id)->enableWindow(false);
        }
        for (uint32_t id : _rightBoxes) {
            getDlgItem(id)->enableWindow(false);
        }
    }
    return true;
}

void UserSetupDialog::closeUpWithoutPtz() {
    getDlgItem(kPtzCheck)->showWindow(SW_HIDE);
    CRect place = childRect(*getDlgItem(kPtzCheck));
    // Each box takes the former place of the one before it, starting with the PTZ box: alarm moves
    // from 136 to 125 in template units, voice from 147 to 136, and so on to upgrade. A box's own
    // place has to be read before it moves, as the next box needs it.
    for (uint32_t id : {kAlarmCheck, kVoiceCheck, kPlaybackCheck, kBackupCheck, kRemoteSetupCheck, kUpgradeCheck}) {
        CWnd* box = getDlgItem(id);
        const CRect own = childRect(*box);
        box->moveWindow(place);
        place = own;
    }
}

bool UserSetupDialog::isChecked(uint32_t id) const {
    return static_cast<CButton*>(getDlgItem(id))->getCheck() == BST_CHECKED;
}

void UserSetupDialog::setChecked(uint32_t id, bool checked) {
    static_cast<CButton*>(getDlgItem(id))->setCheck(checked ? BST_CHECKED : BST_UNCHECKED);
}

// Sets the rights boxes alone. The All box and the enabled state of dependents follow only when
// updateRightBoxes() runs afterwards.
void UserSetupDialog::showAuthority(uint32_t authority) {
    for (const UserRight& right : UserRights::shown()) {
        setChecked(right.box, (authority & right.bit) != 0);
    }
}

// Starts from zero, so a bit the record had for a right this edition doesn't show is not carried
// over.
uint32_t UserSetupDialog::readAuthority() const {
    uint32_t authority = 0;
    for (const UserRight& right : UserRights::shown()) {
        if (isChecked(right.box)) {
            authority |= right.bit;
        }
    }
    return authority;
}

// Unchecking live, for example, clears and greys PTZ, alarm and voice. Checking it again enables
// them but leaves them unchecked. A box with no dependents just brings All up to date.
void UserSetupDialog::updateRightBoxes(uint32_t clicked) {
    for (const Dependency& dependency : dependencies()) {
        if (dependency.needed != clicked) {
            continue;
        }
        const bool allowed = isChecked(clicked);
        for (uint32_t id : dependency.dependents) {
            // Skips a box the edition doesn't show, such as the hidden PTZ box.
            if (std::find(_rightBoxes.begin(), _rightBoxes.end(), id) == _rightBoxes.end()) {
                continue;
            }
            getDlgItem(id)->enableWindow(allowed);
            if (!allowed) {
                setChecked(id, false);
            }
        }
    }
    // Has to follow the loop, which may have cleared boxes. Only the boxes in use count, so a
    // hidden PTZ box doesn't keep All unchecked.
    setChecked(kAllCheck, std::all_of(_rightBoxes.begin(), _rightBoxes.end(), [this](uint32_t id) { return isChecked(id); }));
}

// The state of All is read once up front, because updateRightBoxes() sets that box again. The
// boxes are set before the dependency pass, so checking All also enables dependents that were
// greyed.
void UserSetupDialog::onAll() {
    const bool all = isChecked(kAllCheck);
    for (uint32_t id : _rightBoxes) {
        setChecked(id, all);
    }
    for (const Dependency& dependency : dependencies()) {
        updateRightBoxes(dependency.needed);
    }
}

void UserSetupDialog::onPassword() {
    // The current password is asked for only when an existing user is edited.
    PasswordSetupDialog dialog(wide(_user.getPassword()), !_adding, this);
    if (dialog.doModal() == IDOK) {
        // The record takes the new password here, not at this dialog's OK, and onOK later checks
        // the password it finds in the record.
        _user.setPassword(platform::sys::wideToAnsi(dialog.newPassword()));
    }
}

void UserSetupDialog::warn(const char* key) {
    messageBox(this, languageText(key), productName(), MB_OK | MB_ICONWARNING);
}

bool UserSetupDialog::isTakenByOther(const std::wstring& name) const {
    UserContainer& table = *UserContainer::getInstance();
    // Held for the whole walk, so the table can't change under the loop by code that takes the
    // same lock.
    MutexLock lock(table.mutex());
    for (const auto& [id, other] : table.records()) {
        // The user's own record is skipped by id, so saving with an unchanged name, or with only
        // its letter case changed, is no clash.
        if (!(id == _user.getId()) && UserRights::sameName(wide(other->getName()), name)) {
            return true;
        }
    }
    return false;
}

// All checks come before the first write, so a refused OK leaves name, description and rights in
// the record as they were.
void UserSetupDialog::onOK() {
    const std::wstring name = _name.getWindowText();
    if (name.empty()) {
        return;
    }
    if (!OemIdentifier::getInstance()->getOem()->isValidPassword(wide(_user.getPassword()))) {
        warn("IDS_WARNING_PASSWORD");
        return;
    }
    if (isTakenByOther(name)) {
        warn("IDS_ENTER_DIFFERENT_USER_NAME");
        return;
    }
    _user.setName(platform::sys::wideToAnsi(name));
    _user.setDescription(platform::sys::wideToAnsi(_description.getWindowText()));
    // The typed name decides here, not the one the dialog opened with. For the default user's name
    // the boxes are ignored and full rights are stored.
    _user.setAuthority(UserRights::isDefaultUser(name) ? kAllRights : readAuthority());
    endDialog(IDOK);
}

LRESULT UserSetupDialog::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        // The low word is the control and the high word its notification: 0x030006A5 is EN_CHANGE
        // (0x0300) from the name edit (1701).
        const uint32_t id = wParam & 0xFFFF;
        const uint32_t code = (wParam >> 16) & 0xFFFF;
        if (id == kNameEdit && code == EN_CHANGE) {
            getDlgItem(IDOK)->enableWindow(!_name.getWindowText().empty());
            return 0;
        }
        if (code == BN_CLICKED) {
            if (id == kPasswordButton) {
                onPassword();
                return 0;
            }
            if (id == kAllCheck) {
                onAll();
                return 0;
            }
            // The ids from 1404 to 1413 are the rights boxes. 1409 lies in the range but belongs
            // to no box. Other commands, OK and Cancel among them, go on to the base class.
            if (id >= kSetupCheck && id <= kUpgradeCheck) {
                updateRightBoxes(id);
                return 0;
            }
        }
    }
    return AbstractSetupDialog::windowProc(message, wParam, lParam);
}
