/*
 * Shows a form over the caller's site object and writes the values back only once OK has passed
 * its checks. The constructor registers the template and ties the controls to members;
 * onInitDialog then fills the lists before it puts in the site's values, since a selection needs
 * its entry. While the form is open, windowProc turns control notices into updates of the OK
 * button and the account fields, or into a new group. fillGroups, createGroup and onOK share
 * _groupIds, which turns the item data of a group entry into a group id.
 */
#include "zezoz2/dialogs/sites/SiteSetupDialog.h"

#include <QString>

#include <algorithm>
#include <strings.h>
#include <vector>

#include "appdata/Group.h"
#include "appdata/GroupContainer.h"
#include "appdata/Site.h"
#include "appdata/SiteContainer.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/sites/GroupSetupDialog.h"

using namespace platform::ui;

namespace {
// The labels are blank here because onInitDialog sets them from the language texts. As in any
// Win32 template, the order of the items is the tab order, and a combo box's height includes its
// dropped list, hence 166 and 131 units beside edits of 12.
DialogTemplate siteTemplate() {
    using D = SiteSetupDialog;
    DialogTemplate dialog;
    dialog.rect = dialogUnits(0, 0, 227, 214);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    const uint32_t edit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    dialog.items = {
        {L"STATIC", L"", D::kNameLabel, dialogUnits(10, 12, 70, 12), SS_RIGHT},
        {L"EDIT", L"", D::kNameEdit, dialogUnits(86, 12, 128, 12), edit},
        {L"STATIC", L"", D::kAddressLabel, dialogUnits(10, 27, 70, 12), SS_RIGHT},
        {L"EDIT", L"", D::kAddressEdit, dialogUnits(86, 27, 128, 12), edit},
        {L"STATIC", L"", D::kPortLabel, dialogUnits(10, 42, 70, 12), SS_RIGHT},
        {L"EDIT", L"", D::kPortEdit, dialogUnits(86, 42, 78, 12), edit | ES_NUMBER},
        {L"STATIC", L"", D::kDescriptionLabel, dialogUnits(10, 57, 70, 12), SS_RIGHT},
        {L"EDIT", L"", D::kDescriptionEdit, dialogUnits(86, 57, 128, 37),
         ES_MULTILINE | ES_WANTRETURN | WS_BORDER | WS_TABSTOP},
        {L"BUTTON", L"", D::kAutoLogin, dialogUnits(86, 104, 128, 10), BS_AUTOCHECKBOX | WS_TABSTOP},
        {L"STATIC", L"", D::kUserLabel, dialogUnits(10, 115, 70, 12), SS_RIGHT},
        {L"COMBOBOX", L"", D::kUserCombo, dialogUnits(86, 115, 128, 166), CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP},
        {L"STATIC", L"", D::kPasswordLabel, dialogUnits(10, 130, 70, 12), SS_RIGHT},
        {L"EDIT", L"", D::kPasswordEdit, dialogUnits(86, 130, 128, 12), edit | ES_PASSWORD},
        {L"STATIC", L"", D::kGroupLabel, dialogUnits(10, 150, 70, 12), SS_RIGHT},
        {L"COMBOBOX", L"", D::kGroupList, dialogUnits(86, 151, 85, 131), CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
        {L"BUTTON", L"", D::kCreateGroup, dialogUnits(172, 150, 42, 14), WS_TABSTOP},
        {L"STATIC", L"", D::kLayoutLabel, dialogUnits(10, 168, 70, 12), SS_RIGHT},
        {L"COMBOBOX", L"", D::kLayoutList, dialogUnits(86, 168, 128, 131), CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
        {L"BUTTON", L"OK", IDOK, dialogUnits(61, 196, 50, 14), BS_DEFPUSHBUTTON | WS_TABSTOP},
        {L"BUTTON", L"Cancel", IDCANCEL, dialogUnits(114, 196, 50, 14), WS_TABSTOP},
    };
    return dialog;
}

const Oem& edition() {
    return *OemIdentifier::getInstance()->getOem();
}

std::wstring wide(const std::string& text) {
    return platform::sys::ansiToWide(text);
}

std::string narrow(const std::wstring& text) {
    return platform::sys::wideToAnsi(text);
}

// Qt folds case for letters outside ASCII as well, so the duplicate check is not limited to A to
// Z.
bool sameNoCase(const std::wstring& a, const std::wstring& b) {
    return QString::compare(QString::fromStdWString(a), QString::fromStdWString(b), Qt::CaseInsensitive) == 0;
}
} // namespace

SiteSetupDialog::SiteSetupDialog(Site& site, bool adding, CWnd* parent)
    : AbstractSetupDialog(kTemplateId, kNoTab, parent), _site(site), _adding(adding) {
    DialogTemplates::add(kTemplateId, siteTemplate());
    bindControl(kNameEdit, _name);
    bindControl(kAddressEdit, _address);
    bindControl(kPortEdit, _port);
    bindControl(kDescriptionEdit, _description);
    bindControl(kAutoLogin, _autoLogin);
    bindControl(kUserCombo, _user);
    bindControl(kPasswordEdit, _password);
    bindControl(kLayoutList, _layout);
    bindControl(kGroupList, _group);
}

SiteSetupDialog::~SiteSetupDialog() = default;

int32_t SiteSetupDialog::portOf(const std::wstring& text) {
    // The digit test shuts out signs and blanks, which stoi would accept. Five digits at most keep
    // the value at 99999 or less, so stoi can neither overflow nor throw. "8000" gives 8000,
    // "00080" gives 80, while "65534" passes this test and is turned down by the range below.
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
        return 0;
    }
    const int32_t port = std::stoi(text);
    return port >= 1 && port <= kHighestPort ? port : 0;
}

bool SiteSetupDialog::onInitDialog() {
    AbstractSetupDialog::onInitDialog();
    setWindowText(languageText(_adding ? "IDS_ADD_SITE" : "IDS_EDIT_SITE"));
    // The casts on IDOK and IDCANCEL give all the pairs one type, which the braced list needs for
    // its type to be deduced.
    for (const auto& [id, key] : {std::pair{kNameLabel, "IDS_NAME"}, std::pair{kAddressLabel, "IDS_ADDRESS"},
                                  std::pair{kPortLabel, "IDS_PORT"}, std::pair{kDescriptionLabel, "IDS_DESCRIPTION"},
                                  std::pair{kAutoLogin, "IDS_AUTO_LOGIN"}, std::pair{kUserLabel, "IDS_USER"},
                                  std::pair{kPasswordLabel, "IDS_PASSWORD"}, std::pair{kGroupLabel, "IDS_SITE_GROUP"},
                                  std::pair{kCreateGroup, "IDS_SITE_GROUP_CREATE"}, std::pair{kLayoutLabel, "IDS_LAYOUT"},
                                  std::pair{uint32_t(IDOK), "IDS_OK"}, std::pair{uint32_t(IDCANCEL), "IDS_CANCEL"}}) {
        setDlgItemText(id, languageText(key));
    }
    // The address and port boxes get no limit here; portOf turns down a port text that is too
    // long.
    _name.limitText(kNameLength);
    _description.limitText(kDescriptionLength);
    _user.limitText(kAccountLength);
    _password.limitText(kAccountLength);
    // These names are suggestions only: the box is a CBS_DROPDOWN, so another user name can be
    // typed.
    std::vector<std::wstring> names;
    edition().fillUserNames(names);
    for (const std::wstring& name : names) {
        _user.addString(name);
    }
    fillGroups();
    // The position in this list is the layout value itself: 0 is no change and 3 is "3x3". onOK
    // stores the selected position without mapping it, so entries must not be reordered or put in
    // between.
    _layout.addString(languageText("IDS_NO_CHANGE"));
    for (int side = 1; side <= 8; ++side) {
        _layout.addString(std::to_wstring(side) + L"x" + std::to_wstring(side));
    }
    _name.setWindowText(wide(_site.getName()));
    _address.setWindowText(wide(_site.getAddress()));
    _description.setWindowText(wide(_site.getDescription()));
    // A live port of 0 means that none is set yet, so the box starts with the edition's default.
    const int32_t port = _site.getLivePort() != 0 ? _site.getLivePort() : edition().defaultLivePort();
    _port.setWindowText(std::to_wstring(port));
    _autoLogin.setCheck(_site.getAutoLogin() ? BST_CHECKED : BST_UNCHECKED);
    _user.setWindowText(wide(_site.getUser()));
    // A stored password is never put back into the box: its place holder stands for it.
    _password.setWindowText(_site.getPassword().empty() ? std::wstring() : kPasswordPlaceholder);
    // A stored layout out of range selects the nearest entry: 12 shows as "8x8", and OK then saves
    // 8.
    _layout.setCurSel(std::clamp(_site.getLayout(), 0, 8));
    // In Win32, setting a check from code sends no click notice, so the account fields must be
    // brought in line with the box here.
    applyAutoLogin();
    updateOkButton();
    return true;
}

// Builds the list and _groupIds in step. With groups "Alpha" and "beta" the entries carry item
// data 0, 1 and 2, and _groupIds holds three ids, the first for no group. Looking up by item data
// keeps the result independent of an entry's row.
void SiteSetupDialog::fillGroups() {
    _group.resetContent();
    _groupIds.assign(1, UniqueID::valueOf(""));
    _group.setItemData(_group.addString(languageText("IDS_NA")), 0);
    // Stays 0 when the site's group is not in the table, so pressing OK then stores the site
    // without a group.
    int selected = 0;
    GroupContainer& table = *GroupContainer::getInstance(Group::kSiteGroup);
    // Held to the end of the method because the sorted pointers refer to the table's own records.
    MutexLock lock(table.mutex());
    std::vector<const Group*> groups;
    for (const auto& [id, group] : table.records()) {
        groups.push_back(group.get());
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Group* a, const Group* b) {
        return strcasecmp(a->getName().c_str(), b->getName().c_str()) < 0;
    });
    for (const Group* group : groups) {
        const int entry = _group.addString(wide(group->getName()));
        _group.setItemData(entry, _groupIds.size());
        _groupIds.push_back(group->getId());
        if (group->getId() == _site.getGroupId()) {
            selected = entry;
        }
    }
    _group.setCurSel(selected);
}

// Tests only that the three boxes are not empty. Whether the port is valid and the name is free is
// left to onOK, which can tell the user why it refuses.
void SiteSetupDialog::updateOkButton() {
    if (CWnd* ok = getDlgItem(IDOK)) {
        ok->enableWindow(!_name.getWindowText().empty() && !_address.getWindowText().empty() &&
                         !_port.getWindowText().empty());
    }
}

void SiteSetupDialog::applyAutoLogin() {
    const bool enabled = _autoLogin.getCheck() == BST_CHECKED;
    // Relies on the four account controls having consecutive ids, 1710 to 1713; a control given an
    // id in between would be switched too. Disabled boxes keep their text, so ticking the box
    // again brings the typed account back.
    for (uint32_t id = kUserLabel; id <= kPasswordEdit; ++id) {
        if (CWnd* control = getDlgItem(id)) {
            control->enableWindow(enabled);
        }
    }
}

void SiteSetupDialog::createGroup() {
    // The list and its ids are handed over together, because onOK finds a new group's id only if
    // both have grown in step.
    GroupSetupDialog::addNewGroup(false, this, _group, _groupIds);
}

bool SiteSetupDialog::isDuplicate(const std::wstring& name) const {
    SiteContainer& sites = *SiteContainer::getInstance();
    MutexLock lock(sites.mutex());
    for (const auto& [id, other] : sites.records()) {
        // Leaving out the site's own id lets an edit keep its name. "Lobby" and "LOBBY" count as
        // the same name for two different sites.
        if (!(id == _site.getId()) && sameNoCase(wide(other->getName()), name)) {
            return true;
        }
    }
    return false;
}

void SiteSetupDialog::onOK() {
    const std::wstring name = _name.getWindowText();
    // Both checks come before the first setter, so a refusal leaves the caller's site untouched
    // and the form open for correction.
    if (isDuplicate(name)) {
        messageBox(this, languageText("IDS_ENTER_DIFFERENT_SITE_NAME"), productName(), MB_OK | MB_ICONWARNING);
        return;
    }
    const int32_t port = portOf(_port.getWindowText());
    if (port == 0) {
        messageBox(this, languageText("IDS_INVALID_PORT"), productName(), MB_OK | MB_ICONWARNING);
        return;
    }
    _site.setName(narrow(name));
    _site.setAddress(narrow(_address.getWindowText()));
    // The other two ports follow from the live one: 8000 gives playback 8001 and setup 8002. They
    // are rewritten on each OK, even if the port box was not touched.
    _site.setLivePort(port);
    _site.setPlaybackPort(port + 1);
    _site.setSetupPort(port + 2);
    _site.setDescription(narrow(_description.getWindowText()));
    if (_autoLogin.getCheck() == BST_CHECKED) {
        const std::wstring typed = _password.getWindowText();
        // An untouched placeholder keeps the stored password, while an emptied box stores an empty
        // one. The result is a separate string, so the setter below is not handed a pointer into
        // the site it changes.
        const std::string password = typed == kPasswordPlaceholder ? _site.getPassword() : narrow(typed);
        _site.setCredentials(narrow(_user.getWindowText()).c_str(), true, password.c_str());
    } else {
        // Switching automatic login off also erases the stored user name and password.
        _site.setCredentials("", false, "");
    }
    // No selection is -1, which is stored as 0, no change.
    _site.setLayout(std::max(_layout.getCurSel(), 0));
    const int entry = _group.getCurSel();
    // A missing selection falls back to entry 0, and the bounds test below covers item data that
    // has no id in _groupIds.
    const uintptr_t index = entry >= 0 ? _group.getItemData(entry) : 0;
    _site.setGroupId(index < _groupIds.size() ? _groupIds[index] : UniqueID::valueOf(""));
    endDialog(IDOK);
}

LRESULT SiteSetupDialog::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        // WM_COMMAND carries the control id in the low word and the notice code in the high word.
        // Notices not handled here, those of OK and Cancel among them, go on to the base class.
        const uint32_t id = wParam & 0xFFFF;
        const uint32_t code = (wParam >> 16) & 0xFFFF;
        if (code == EN_CHANGE && (id == kNameEdit || id == kAddressEdit || id == kPortEdit)) {
            updateOkButton();
            return 0;
        }
        if (code == BN_CLICKED && id == kAutoLogin) {
            applyAutoLogin();
            return 0;
        }
        if (code == BN_CLICKED && id == kCreateGroup) {
            createGroup();
            return 0;
        }
    }
    return AbstractSetupDialog::windowProc(message, wParam, lParam);
}
