/*
 * Asks for the name of a site or favorite group, or for confirmation of its deletion, in one
 * dialog whose modes share the same controls. The constructor registers the template and binds the
 * controls, onInitDialog fills them and hides what the mode does not use, and onOK checks the name
 * and writes the answer into the caller's group. Storing is left to the caller. addNewGroup is
 * one: it runs the dialog on a fresh group, then adds that group to the table of its kind.
 */
#include "zezoz2/dialogs/sites/GroupSetupDialog.h"

#include <QString>

#include "appdata/Group.h"
#include "appdata/GroupContainer.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/MainWindowUtilities.h"

using namespace platform::ui;

namespace {
// The gap between the delete question and the check box below it.
constexpr int32_t kQuestionGap = 15;

// The question of the delete mode is left-aligned.
DialogTemplate groupTemplate(bool deleting) {
    DialogTemplate dialog;
    dialog.rect = dialogUnits(0, 0, 214, 76);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    dialog.items = {
        {L"STATIC", L"", GroupSetupDialog::kLabel, dialogUnits(12, 18, 70, 13), deleting ? SS_LEFT : SS_RIGHT},
        {L"EDIT", L"", GroupSetupDialog::kNameEdit, dialogUnits(89, 18, 113, 13),
         ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {L"BUTTON", L"", GroupSetupDialog::kDeleteMembers, dialogUnits(43, 36, 157, 10),
         BS_AUTOCHECKBOX | WS_TABSTOP},
        {L"BUTTON", L"OK", IDOK, dialogUnits(48, 54, 59, 15), BS_DEFPUSHBUTTON | WS_TABSTOP},
        {L"BUTTON", L"Cancel", IDCANCEL, dialogUnits(110, 54, 59, 15), WS_TABSTOP},
    };
    return dialog;
}

// White space inside the name stays. A name of blanks alone becomes empty, which onOK refuses.
std::wstring trimmed(const std::wstring& text) {
    return QString::fromStdWString(text).trimmed().toStdWString();
}

} // namespace

GroupSetupDialog::GroupSetupDialog(Group& group, int32_t mode, bool favorite, CWnd* parent)
    : AbstractSetupDialog(kTemplateId, kNoTab, parent), _group(group), _mode(mode), _favorite(favorite) {
    // Registered in each constructor call because the label's alignment depends on the mode.
    DialogTemplates::add(kTemplateId, groupTemplate(mode == kDelete));
    bindControl(kNameEdit, _name);
    bindControl(kDeleteMembers, _deleteMembers);
}

GroupSetupDialog::~GroupSetupDialog() = default;

bool GroupSetupDialog::onInitDialog() {
    AbstractSetupDialog::onInitDialog();
    setDlgItemText(IDOK, languageText("IDS_OK"));
    setDlgItemText(IDCANCEL, languageText("IDS_CANCEL"));
    _name.limitText(kMaxLength);
    const std::wstring name = platform::sys::ansiToWide(_group.getName());
    if (_mode == kDelete) {
        setWindowText(languageText("IDS_DELETE_SITEGROUP"));
        CWnd* label = getDlgItem(kLabel);
        label->setWindowText(MainWindowUtilities::withArgument(languageText("IDS_CONFIRM_REMOVE_WITH_ARG0"), name));
        const CRect box = childRect(_deleteMembers);
        // Gives the question the check box's width and height and ends it kQuestionGap above the
        // box: with a box from 60 to 76, the label runs from 29 to 45.
        label->moveWindow(CRect(box.left, box.top - kQuestionGap - box.height(), box.right, box.top - kQuestionGap));
        // The edit is hidden in this mode but still needs the name: an empty one would leave OK
        // disabled and make onOK return without closing.
        _name.setWindowText(name);
        _name.showWindow(SW_HIDE);
        _deleteMembers.setWindowText(languageText(_favorite ? "IDS_DELETE_FAVORITE_ALL" : "IDS_DELETE_SITE_ALL"));
        _deleteMembers.setCheck(BST_UNCHECKED);
    } else {
        setWindowText(languageText(_mode == kAdd ? "IDS_ADD_SITEGROUP" : "IDS_EDIT_SITEGROUP"));
        setDlgItemText(kLabel, languageText("IDS_GROUP_NAME"));
        _name.setWindowText(_mode == kEdit ? name : std::wstring());
        _deleteMembers.showWindow(SW_HIDE);
    }
    // Adding starts with an empty edit, so OK stays disabled until something is typed.
    getDlgItem(IDOK)->enableWindow(!_name.getWindowText().empty());
    return true;
}

void GroupSetupDialog::addNewGroup(bool favorite, CWnd* owner, CComboBox& box, std::vector<UniqueID>& ids) {
    const int32_t kind = favorite ? Group::kFavoriteGroup : Group::kSiteGroup;
    auto group = std::make_unique<Group>(kind);
    GroupSetupDialog dialog(*group, kAdd, favorite, owner);
    if (dialog.doModal() != IDOK) {
        return;
    }
    // The id and name are copied before the add, which is handed the owning pointer itself;
    // nothing below relies on the group still being there.
    const UniqueID id = group->getId();
    const std::wstring name = platform::sys::ansiToWide(group->getName());
    GroupContainer& table = *GroupContainer::getInstance(kind);
    {
        MutexLock lock(table.mutex());
        if (!table.add(group)) {
            messageBox(owner, languageText("IDS_CANNOT_SAVE"), productName(), MB_OK | MB_ICONWARNING);
            return;
        }
    }
    const int entry = box.addString(name);
    // The entry's data is the position the id takes with the push_back below: with three ids
    // present it is 3, and the new id becomes ids[3]. The entry's own index in the box need not
    // match that position.
    box.setItemData(entry, ids.size());
    ids.push_back(id);
    box.setCurSel(entry);
}

bool GroupSetupDialog::isDuplicate(const std::wstring& name) const {
    GroupContainer& table = *GroupContainer::getInstance(_group.getKind() == Group::kFavoriteGroup ? 1 : 0);
    MutexLock lock(table.mutex());
    const QString wanted = QString::fromStdWString(name);
    for (const auto& [id, other] : table.records()) {
        // The group's own record is skipped, so an edit may keep the name or change just its case,
        // while "north" is refused when another group is called "North".
        if (!(id == _group.getId()) &&
            QString::compare(QString::fromStdWString(platform::sys::ansiToWide(other->getName())), wanted,
                             Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

void GroupSetupDialog::onOK() {
    const std::wstring name = trimmed(_name.getWindowText());
    if (name.empty()) {
        return;
    }
    // A deletion leaves the name as it was, so there is nothing to compare.
    if (_mode != kDelete && isDuplicate(name)) {
        messageBox(this, languageText("IDS_ENTER_DIFFERENT_GROUP_NAME"), productName(), MB_OK | MB_ICONWARNING);
        return;
    }
    _group.setName(platform::sys::wideToAnsi(name));
    // The check box is hidden when adding or editing, so the flag is then false whatever its check
    // state.
    _group.setDeleteMembers(_deleteMembers.isWindowVisible() && _deleteMembers.getCheck() == BST_CHECKED);
    endDialog(IDOK);
}

LRESULT GroupSetupDialog::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    // The low word of wParam is the control and the high word the notification, so a change of the
    // name edit (1019) arrives as 0x030003FB. The text is tested untrimmed here, so blanks enable
    // OK and onOK has to reject them.
    if (message == WM_COMMAND && (wParam & 0xFFFF) == kNameEdit && ((wParam >> 16) & 0xFFFF) == EN_CHANGE) {
        if (CWnd* ok = getDlgItem(IDOK)) {
            ok->enableWindow(!_name.getWindowText().empty());
        }
        return 0;
    }
    return AbstractSetupDialog::windowProc(message, wParam, lParam);
}
