#include "zezoz2/dialogs/setup/AuthoritySetupPage.h"

#include <algorithm>

#include "appdata/Authorizer.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "appdata/User.h"
#include "appdata/UserContainer.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ScrollInfo.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/MainWindowUtilities.h"
#include "zezoz2/dialogs/users/UserRights.h"
#include "zezoz2/dialogs/users/UserSetupDialog.h"

using namespace platform::ui;

namespace {
using P = AuthoritySetupPage;
constexpr int32_t kListBorder = 1;

DialogTemplate pageTemplate() {
    DialogTemplate page;
    page.rect = dialogUnits(0, 0, 360, 235);
    page.style = WS_CHILD;
    page.items = {
        {L"SysListView32", L"", P::kUserList, dialogUnits(0, 0, 154, 218),
         LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP},
        {L"BUTTON", L"Add...", P::kAddButton, dialogUnits(0, 221, 50, 13), WS_TABSTOP},
        {L"BUTTON", L"Edit...", P::kEditButton, dialogUnits(52, 221, 50, 13), WS_TABSTOP},
        {L"BUTTON", L"Remove", P::kRemoveButton, dialogUnits(104, 221, 50, 13), WS_TABSTOP},
        {L"EDIT", L"", P::kRightsBox, dialogUnits(160, 0, 199, 218),
         ES_MULTILINE | ES_READONLY | WS_BORDER},
    };
    return page;
}

std::wstring wide(const std::string& text) {
    return platform::sys::ansiToWide(text);
}
} // namespace

AuthoritySetupPage::AuthoritySetupPage() {
    DialogTemplates::add(kTemplateId, pageTemplate());
    bindControl(kUserList, _users);
    bindControl(kRightsBox, _rights);
}

AuthoritySetupPage::~AuthoritySetupPage() = default;

bool AuthoritySetupPage::onInitDialog() {
    AbstractTabPage::onInitDialog();
    setDlgItemText(kAddButton, languageText("IDS_ADD") + L"...");
    setDlgItemText(kEditButton, languageText("IDS_EDIT") + L"...");
    setDlgItemText(kRemoveButton, languageText("IDS_REMOVE"));
    _users.setExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    _users.insertColumn(0, languageText("IDS_USER"), LVCFMT_LEFT,
                        std::max(_users.getWindowRect().width() - 2 * kListBorder - systemScrollBarWidth() - 2, 0));
    {
        UserContainer& table = *UserContainer::getInstance();
        MutexLock lock(table.mutex());
        for (const auto& [id, user] : table.records()) {
            appendRow(wide(user->getName()), id);
        }
    }
    _users.fitLastColumn(kBarRows);
    _users.sortByColumn(0, true);
    updateButtonsAndRights(-1, _users.getItemCount());
    return true;
}

void AuthoritySetupPage::appendRow(const std::wstring& name, const UniqueID& id) {
    MutexLock lock(_users.getLock());
    _ids.push_back(std::make_unique<UniqueID>(id));
    const int row = _users.insertItem(_users.getItemCount(), name);
    _users.setItemData(row, reinterpret_cast<uintptr_t>(_ids.back().get()));
}

const UniqueID* AuthoritySetupPage::idOf(int32_t row) const {
    return row >= 0 ? reinterpret_cast<const UniqueID*>(_users.getItemData(row)) : nullptr;
}

int32_t AuthoritySetupPage::selectedRow() const {
    return _users.getNextItem(-1, LVNI_SELECTED);
}

bool AuthoritySetupPage::copyOf(int32_t row, User& copy) const {
    const UniqueID* id = idOf(row);
    if (!id) {
        return false;
    }
    UserContainer& table = *UserContainer::getInstance();
    MutexLock lock(table.mutex());
    const User* user = table.find(*id);
    if (!user) {
        return false;
    }
    copy = *user;
    return true;
}

std::wstring AuthoritySetupPage::rightsText(int32_t row) const {
    if (row < 0) {
        return {};
    }
    std::wstring text = L" [" + languageText("IDS_AUTHORITY") + L"]\r\n";
    User user;
    if (!copyOf(row, user)) {
        return text;
    }
    if (user.getAuthority() == 0) {
        return text + L"    " + languageText("IDS_NONE") + L"\r\n";
    }
    for (const UserRight& right : UserRights::shown()) {
        if (user.hasRight(right.bit)) {
            text += L"  + " + languageText(right.labelKey) + L"\r\n";
        }
    }
    return text;
}

void AuthoritySetupPage::updateButtonsAndRights(int32_t row, int32_t rowCount) {
    getDlgItem(kAddButton)->enableWindow(rowCount < kMaxUsers);
    getDlgItem(kEditButton)->enableWindow(row >= 0);
    getDlgItem(kRemoveButton)->enableWindow(row >= 0 && !UserRights::isDefaultUser(_users.getItemText(row, 0)));
    _rights.setWindowText(rightsText(row));
}

void AuthoritySetupPage::showWriteFailure() {
    messageBox(this, languageText("IDS_CANNOT_SAVE"), productName(), MB_OK | MB_ICONWARNING);
}

void AuthoritySetupPage::rightsChanged(const UniqueID& id) {
    if (Authorizer::getInstance()->user().getId() == id) {
        Setup::getInstance()->notifyListeners(kSetupGroupUserRights);
    }
}

void AuthoritySetupPage::onAdd() {
    auto user = std::make_unique<User>();
    UserSetupDialog dialog(*user, true, this);
    if (dialog.doModal() == IDOK) {
        const UniqueID id = user->getId();
        const std::wstring name = wide(user->getName());
        bool added = false;
        {
            UserContainer& table = *UserContainer::getInstance();
            MutexLock lock(table.mutex());
            added = table.add(user);
        }
        if (added) {
            appendRow(name, id);
            _users.ensureVisible(_users.getItemCount() - 1, false);
            updateButtonsAndRights(selectedRow(), _users.getItemCount());
        } else {
            showWriteFailure();
        }
    }
    if (_users.getItemCount() >= kBarRows) {
        _users.fitLastColumn(kBarRows);
    }
}

void AuthoritySetupPage::onEdit() {
    const int32_t row = selectedRow();
    User copy;
    if (!copyOf(row, copy)) {
        return;
    }
    UserSetupDialog dialog(copy, false, this);
    if (dialog.doModal() != IDOK) {
        return;
    }
    bool updated = false;
    {
        UserContainer& table = *UserContainer::getInstance();
        MutexLock lock(table.mutex());
        updated = table.update(copy);
    }
    if (!updated) {
        showWriteFailure();
        return;
    }
    {
        MutexLock lock(_users.getLock());
        _users.setItemText(row, 0, wide(copy.getName()));
    }
    updateButtonsAndRights(row, _users.getItemCount());
    rightsChanged(copy.getId());
}

void AuthoritySetupPage::onRemove() {
    const int32_t row = selectedRow();
    User copy;
    if (!copyOf(row, copy)) {
        return;
    }
    const std::wstring question =
        MainWindowUtilities::withArgument(languageText("IDS_CONFIRM_REMOVE_WITH_ARG0"), wide(copy.getName()));
    if (messageBox(this, question, productName(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        bool removed = false;
        {
            UserContainer& table = *UserContainer::getInstance();
            MutexLock lock(table.mutex());
            removed = table.remove(copy);
        }
        if (removed) {
            const UniqueID* id = idOf(row);
            {
                MutexLock lock(_users.getLock());
                _users.deleteItem(row);
                _ids.erase(std::find_if(_ids.begin(), _ids.end(),
                                        [id](const std::unique_ptr<UniqueID>& owned) { return owned.get() == id; }));
            }
            updateButtonsAndRights(-1, _users.getItemCount());
            rightsChanged(copy.getId());
        } else {
            showWriteFailure();
        }
    }
    if (_users.getItemCount() < kBarRows) {
        _users.fitLastColumn(kBarRows);
    }
}

LRESULT AuthoritySetupPage::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && ((wParam >> 16) & 0xFFFF) == BN_CLICKED) {
        switch (wParam & 0xFFFF) {
        case kAddButton: onAdd(); return 0;
        case kEditButton: onEdit(); return 0;
        case kRemoveButton: onRemove(); return 0;
        default: break;
        }
    }
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kUserList) {
            if (header->code == LVN_ITEMCHANGED) {
                const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
                if (((change->uNewState | change->uOldState) & LVIS_SELECTED) != 0) {
                    updateButtonsAndRights(selectedRow(), _users.getItemCount());
                }
            } else if (header->code == NM_DBLCLK && selectedRow() >= 0) {
                postMessage(handle(), WM_COMMAND, makeWParam(kEditButton, BN_CLICKED), 0);
            }
        }
    }
    if (message == WM_DESTROY) {
        _users.deleteAllItems();
        _ids.clear();
    }
    return AbstractTabPage::windowProc(message, wParam, lParam);
}
