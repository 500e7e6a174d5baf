// The main window's site tree with its search box, the left panel's add, edit and remove commands on sites
// and site groups, and the small services the pages, flows and start-up call: the recorder password form,
// local storages, the integration server's devices, the layout buttons and a backup file to open.
#include <QWidget>

#include <filesystem>

#include "appdata/Authorizer.h"
#include "appdata/Favorite.h"
#include "appdata/FavoriteContainer.h"
#include "appdata/Group.h"
#include "appdata/GroupContainer.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "appdata/SiteContainer.h"
#include "appdata/StoredSecrets.h"
#include "lnf/FontFactory.h"
#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"
#include "platform/com/SafeArray.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/VirtualKeys.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageButton.h"
#include "uikit/ImageRadioButton.h"
#include "uikit/TextBox.h"
#include "zezoz2/dialogs/sites/AutoSiteTreeBox.h"
#include "zezoz2/dialogs/sites/GroupSetupDialog.h"
#include "zezoz2/MainWindowUtilities.h"
#include "zezoz2/dialogs/sites/SiteSetupDialog.h"
#include "zezoz2/dialogs/sites/TreeLook.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;
using platform::com::Variant;

namespace {
constexpr DISPID kGetLocalStorageInfo = 0x214;
constexpr int32_t kSiteTab = 0;
constexpr int32_t kFavoriteTab = 1;

Lnf& theme() {
    return *OemIdentifier::getInstance()->getLnf();
}

const Oem& edition() {
    return *OemIdentifier::getInstance()->getOem();
}

bool hasSetupRight() {
    return Authorizer::getInstance()->user().hasRight(Zezoz2Dlg::kSetupRight);
}

// The lock covers just the count, so the figure may be out of date as soon as it is returned. It
// serves for the limit test and the buttons; whether a site really went in is told by the result
// of add.
int32_t siteCount() {
    SiteContainer& sites = *SiteContainer::getInstance();
    MutexLock lock(sites.mutex());
    return static_cast<int32_t>(sites.records().size());
}

void warnNotSaved(CWnd* owner) {
    messageBox(owner, languageText("IDS_CANNOT_SAVE"), productName(), MB_OK | MB_ICONWARNING);
}

// The search box: Enter released in it asks the main window to filter the tree.
class SiteSearchBox : public TextBox {
public:
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        // Enter starts the search and never becomes a line of the text.
        if ((message == WM_KEYDOWN || message == WM_CHAR) && (wParam == VK_RETURN || wParam == L'\r')) {
            // Both the key press and the character made from it stop here, so TextBox sees
            // neither. The release of the key still passes below, and that is what starts the
            // search.
            return 0;
        }
        const LRESULT result = TextBox::windowProc(message, wParam, lParam);
        // The message is posted, not sent, so the filter runs after this window procedure has
        // returned rather than inside it.
        if (message == WM_KEYUP && wParam == VK_RETURN && getParent()) {
            postMessage(getParent()->handle(), Zezoz2Dlg::WM_SITE_SEARCH, 0, 0);
        }
        return result;
    }
};
} // namespace

// Builds the optional search box first, then the site tree and the two other trees. Whether
// _siteSearch exists later stands for the edition's choice: showSiteTree tests it to pick layout 9
// or 3 again, so both places must agree. The box and the site tree start hidden, and showSiteTree
// decides when they appear.
void Zezoz2Dlg::createSiteTree() {
    const bool searchBox = edition().hasAlternativeTreeBar();
    if (searchBox) {
        const LnfLayout place = theme().getLayout(7);
        LnfAttributes attributes;
        attributes.colors[0] = theme().getColor(234);
        attributes.colors[1] = theme().getColor(236);
        attributes.colors[2] = theme().getColor(239);
        attributes.fonts[3] = FontFactory::getInstance()->getFont(0);
        _siteSearch = std::make_unique<SiteSearchBox>();
        _siteSearch->create(place.x, place.y, place.width, place.height, this, kSearchBoxId, attributes);
        _siteSearch->showWindow(SW_HIDE);
    }
    const LnfLayout place = theme().getLayout(searchBox ? 9 : 3);
    _siteTree = std::make_unique<SiteTreeBox>(*this);
    const LnfAttributes vertical = zezoz2::TreeLook::verticalBar();
    const LnfAttributes horizontal = zezoz2::TreeLook::horizontalBar();
    _siteTree->create(place.x, place.y, place.width, place.height, this, SiteTreeBox::kControlId,
                      zezoz2::TreeLook::attributes(), &vertical, &horizontal);
    _siteTree->setImageList(theme().getImageList(3));
    Setup& setup = *Setup::getInstance();
    _siteTree->setFontScale(setup.getInt(kSetupTreeFontSize, 0), false);
    _siteTree->setShowAddress(setup.getBool(kSetupShowAddressTreeSite, true), false);
    // Font scale and address display are set before the tree is filled, and it begins to listen
    // only once it has its items.
    _siteTree->reload();
    _siteTree->listen();
    _siteTree->showWindow(SW_HIDE);
    createFavoriteTree(zezoz2::TreeLook::attributes());
    createAutoSiteTree(zezoz2::TreeLook::attributes());
}

// Places the tree for the current window size and shows it only while the left panel is open on
// the site tab. The other two trees are brought up to date in the same call, so a tab change needs
// no separate step for them.
void Zezoz2Dlg::showSiteTree() {
    if (!_siteTree) {
        return;
    }
    const bool shown = _leftPanel && _treeTab == kSiteTab;
    const LnfLayout place = theme().getLayout(_siteSearch ? 9 : 3);
    // With a tree height of 400 in a design 600 high, a client area of 700 gives 400 + 700 - 600 =
    // 500. A client area of 150 would give -50, which is raised to 0.
    const LnfLayout design = theme().getLayout(1);
    // The tree keeps its distance from the bottom edge as the window grows.
    const int32_t height = std::max(place.height + getClientRect().height() - design.height, 0);
    _siteTree->moveWindow(CRect(CPoint(place.x, place.y), CSize(place.width, height)), false);
    _siteTree->showWindow(shown ? SW_SHOW : SW_HIDE);
    showFavoriteTree();
    showAutoSiteTree();
    if (_siteSearch) {
        _siteSearch->showWindow(shown ? SW_SHOW : SW_HIDE);
    }
    updateEditButtons();
}

LRESULT Zezoz2Dlg::onSiteTreeNotify(const NMHDR& header) {
    switch (header.code) {
    case TreeBox::kChangeCode: updateEditButtons(); return 0;
    case NM_RCLICK:
        // The result 1 tells the tree control that the right click is dealt with, so its default
        // handling is skipped.
        _siteTree->onRightClick();
        return 1;
    case TVN_BEGINDRAG: {
        // The cast holds for this code alone: a begin-drag notification carries an NMTREEVIEW,
        // whose first member is the header passed in.
        const auto& record = reinterpret_cast<const NMTREEVIEW&>(header);
        _siteTree->beginDrag(CPoint(record.ptDrag.x, record.ptDrag.y));
        return 0;
    }
    default: return 0;
    }
}

// Each command has two ids: 4139 and 4155 add, 4140 and 4156 edit, 4141 and 4157 remove. True
// means the command belongs here, even if the tab or selection leaves nothing to do; false leaves
// it to other handlers.
bool Zezoz2Dlg::onSiteCommand(uint32_t command) {
    switch (command) {
    case 4158: postMessage(getSafeHwnd(), WM_SITE_SEARCH, 0, 0); return true;
    case 4139: case 4155:
        if (_treeTab == kSiteTab) {
            addSite();
        }
        return true;
    case 4140: case 4156:
    case 4141: case 4157: {
        if (_treeTab != kSiteTab || !_siteTree) {
            return true;
        }
        const bool edit = command == 4140 || command == 4156;
        const HTREEITEM item = _siteTree->getSelectedItem();
        // The kind of the selected item picks the target. With nothing selected, or an item that
        // is neither site nor group, the command ends without effect.
        if (_siteTree->isSiteItem(item)) {
            edit ? editSite() : removeSite();
        } else if (_siteTree->isGroupItem(item)) {
            edit ? editGroup(Group::kSiteGroup) : removeGroup(Group::kSiteGroup);
        }
        return true;
    }
    default: return false;
    }
}

// To be called after a change of selection, tab or number of sites, as the button states are
// worked out from these and the user's setup right. Each tab has its own rules, so the favorite
// tab is handed on before the site tree is looked at.
void Zezoz2Dlg::updateEditButtons() {
    if (_treeTab == kFavoriteTab) {
        updateFavoriteEditButtons();
        return;
    }
    // The found-recorder tab brings its own rules with its tree.
    if (_treeTab != kSiteTab || !_siteTree) {
        return;
    }
    const bool right = hasSetupRight();
    const HTREEITEM item = _siteTree->getSelectedItem();
    const bool editable = right && (_siteTree->isSiteItem(item) || _siteTree->isGroupItem(item));
    // Adding needs no selection, only the right and room for one more. At kMaxSites the add
    // buttons go grey while edit and remove still follow the selected item.
    const bool addable = right && siteCount() < kMaxSites;
    for (uint32_t command : {4139u, 4155u}) {
        enableButton(command, addable);
    }
    for (uint32_t command : {4140u, 4141u, 4156u, 4157u}) {
        enableButton(command, editable);
    }
}

void Zezoz2Dlg::addSite() {
    if (siteCount() >= kMaxSites || !_siteTree) {
        return;
    }
    auto site = std::make_unique<Site>();
    UniqueID group = UniqueID::valueOf("");
    // The tree is asked for the selected group before the dialog opens, so the form starts with
    // the group the user was working in.
    _siteTree->selectedGroup(group);
    site->setGroupId(group);
    SiteSetupDialog dialog(*site, true, this);
    if (dialog.doModal() != IDOK) {
        return;
    }
    bool added = false;
    {
        // The mutex is taken after the dialog has closed. Holding it while the form is open would
        // block every other user of the container for as long as the user types.
        SiteContainer& sites = *SiteContainer::getInstance();
        MutexLock lock(sites.mutex());
        added = sites.add(site);
    }
    if (!added) {
        warnNotSaved(this);
    }
    updateEditButtons();
}

// Works like addSite, but the form starts from a new site made out of the found recorder. The
// found record itself is not changed, and no group is taken from the site tree.
void Zezoz2Dlg::addFoundSite(const Site& found) {
    if (siteCount() >= kMaxSites) {
        return;
    }
    std::unique_ptr<Site> site = AutoSiteTreeBox::makeSiteFromFound(found);
    SiteSetupDialog dialog(*site, true, this);
    if (dialog.doModal() != IDOK) {
        return;
    }
    bool added = false;
    {
        SiteContainer& sites = *SiteContainer::getInstance();
        MutexLock lock(sites.mutex());
        added = sites.add(site);
    }
    if (!added) {
        warnNotSaved(this);
    }
}

// The tree node supplies only the kind and the id; the site itself is fetched as a copy. The
// dialog changes that copy, so a cancelled form leaves the stored site as it was.
void Zezoz2Dlg::editSite() {
    const SiteTreeNode* node = _siteTree ? _siteTree->nodeOf(_siteTree->getSelectedItem()) : nullptr;
    Site site;
    if (!node || node->kind != SiteTreeNode::kSite || !findSite(node->id, site)) {
        return;
    }
    SiteSetupDialog dialog(site, false, this);
    if (dialog.doModal() != IDOK) {
        return;
    }
    if (!SiteContainer::getInstance()->update(site)) {
        warnNotSaved(this);
    }
}

void Zezoz2Dlg::removeSite() {
    const HTREEITEM item = _siteTree ? _siteTree->getSelectedItem() : 0;
    const SiteTreeNode* node = _siteTree ? _siteTree->nodeOf(item) : nullptr;
    if (!node || node->kind != SiteTreeNode::kSite) {
        return;
    }
    // The id is copied before the question is asked. The node belongs to the tree, and the tree
    // may change while the box is open, so the pointer is not used afterwards.
    const UniqueID id = node->id;
    const std::wstring text =
        MainWindowUtilities::withArgument(languageText("IDS_CONFIRM_REMOVE_WITH_ARG0"), _siteTree->getItemText(item));
    if (messageBox(this, text, productName(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    Site site;
    // The site is looked up again after the answer. If it has gone in the meantime there is
    // nothing left to remove, and no warning is shown.
    if (!findSite(id, site)) {
        return;
    }
    if (!SiteContainer::getInstance()->remove(site)) {
        warnNotSaved(this);
    }
    updateEditButtons();
}

namespace {
// A copy of the selected group of the tree, kind marked; false when none is selected or it is gone.
bool selectedGroupOf(const GroupedTreeBox* tree, int32_t kind, Group& group) {
    // A missing tree and an empty selection both end as a null node, so callers may pass the
    // result of groupTree unchecked.
    const SiteTreeNode* node = tree ? tree->nodeOf(tree->getSelectedItem()) : nullptr;
    if (!node || node->kind != SiteTreeNode::kGroup) {
        return false;
    }
    GroupContainer& table = *GroupContainer::getInstance(kind);
    MutexLock lock(table.mutex());
    // The found pointer leads into the table and is good only under the lock, which is why the
    // group is copied out before returning.
    const Group* found = table.find(node->id);
    if (!found) {
        return false;
    }
    group = *found;
    // Set after the copy, because the assignment has just replaced whatever kind the caller's
    // group was made with.
    group.setKind(kind);
    return true;
}

// A member of a group being removed: removed too, or taken out of the group. False when a write failed.
template <class Record, class Table> bool releaseMember(Table& table, const UniqueID& id, bool remove) {
    Record member;
    {
        MutexLock lock(table.mutex());
        const Record* found = table.find(id);
        if (!found) {
            // A member that is already gone counts as released, so it does not keep the group from
            // being removed.
            return true;
        }
        member = *found;
    }
    // From here on the lock is released and only the copy is used; the record found above may no
    // longer be there.
    if (remove) {
        return table.remove(member);
    }
    member.setGroupId(UniqueID::valueOf(""));
    return table.update(member);
}
} // namespace

// The window keeps ownership of the tree. The result is null for a kind other than the two, or
// when that tree has not been created.
GroupedTreeBox* Zezoz2Dlg::groupTree(int32_t kind) const {
    if (kind == Group::kSiteGroup) {
        return _siteTree.get();
    }
    return kind == Group::kFavoriteGroup ? _favoriteTree.get() : nullptr;
}

// The dialog edits a copy of the group, which is written back to the table of its kind only after
// OK.
void Zezoz2Dlg::editGroup(int32_t kind) {
    Group group(kind);
    if (!selectedGroupOf(groupTree(kind), kind, group)) {
        return;
    }
    GroupSetupDialog dialog(group, GroupSetupDialog::kEdit, kind == Group::kFavoriteGroup, this);
    if (dialog.doModal() == IDOK && !GroupContainer::getInstance(kind)->update(group)) {
        warnNotSaved(this);
    }
}

// Asks first, then releases the members, and removes the group last. The dialog also settles,
// through getDeleteMembers, whether the members are deleted with the group or stay without it.
void Zezoz2Dlg::removeGroup(int32_t kind) {
    GroupedTreeBox* tree = groupTree(kind);
    Group group(kind);
    if (!selectedGroupOf(tree, kind, group)) {
        return;
    }
    const HTREEITEM item = tree->getSelectedItem();
    GroupSetupDialog dialog(group, GroupSetupDialog::kDelete, kind == Group::kFavoriteGroup, this);
    if (dialog.doModal() != IDOK) {
        return;
    }
    std::vector<UniqueID> members;
    // The ids are gathered before anything is written, so the loop does not walk tree items while
    // the records behind them change.
    tree->collectChildIds(item, members);
    bool written = true;
    for (const UniqueID& id : members) {
        // The release stands left of the && so that it runs for every member, even after a
        // failure. With results true, false, true all three are tried and written ends false; the
        // other order would stop at the second.
        written = (kind == Group::kSiteGroup
                       ? releaseMember<Site>(*SiteContainer::getInstance(), id, group.getDeleteMembers())
                       : releaseMember<Favorite>(*FavoriteContainer::getInstance(), id, group.getDeleteMembers())) &&
                  written;
    }
    // A group keeps a member whose write failed, so it is kept itself.
    if (!written || !GroupContainer::getInstance(kind)->remove(group)) {
        warnNotSaved(this);
    }
    // Reached after a failure too, since some members may already have been removed and the number
    // of sites may have dropped.
    updateEditButtons();
}

// Changes the password in place. The digest is taken over the ANSI form of the text, and a text
// already recognized as a digest is left alone so that it is not hashed a second time.
void Zezoz2Dlg::hashSitePassword(std::wstring& password) {
    const std::string text = platform::sys::wideToAnsi(password);
    // Only a stored digest passes as it is: any other text, whatever its length, is never sent in clear.
    if (!isPasswordDigest(text)) {
        password = platform::sys::ansiToWide(passwordDigest(text));
    }
}

// Adds to the list without clearing it. A result that is not an array leaves the list as it was,
// while a failed call throws from invoke.
void Zezoz2Dlg::listLocalStorages(const std::wstring& path, std::vector<platform::com::ComPtr<IDispatch>>& list) {
    const Variant result = _control.invoke(kGetLocalStorageInfo, {Variant::text(path)});
    if (!(result.vt & VT_ARRAY) || !result.parray) {
        return;
    }
    // The starting values describe an empty range, so the loop runs zero times if the bounds
    // cannot be read. Bounds 0 and 2 give three elements; the upper bound is included.
    int32_t lower = 0, upper = -1;
    SafeArrayGetLBound(result.parray, 1, &lower);
    SafeArrayGetUBound(result.parray, 1, &upper);
    for (int32_t index = lower; index <= upper; ++index) {
        IDispatch* element = nullptr;
        if (SUCCEEDED(SafeArrayGetElement(result.parray, &index, &element)) && element) {
            // SafeArrayGetElement returns an interface with a reference of its own, and attach
            // takes that one over instead of adding another.
            list.push_back(platform::com::ComPtr<IDispatch>::attach(element));
        }
    }
}

// Returns -1 without a client or a login, otherwise the number of devices, which are added behind
// what the list already holds.
int32_t Zezoz2Dlg::listIntegrationServerDevices(std::vector<IMSIPDevice>& devices) {
    if (!_ims) {
        return -1;
    }
    if (!_imsLoggedIn) {
        // The login is only requested here. This call still returns -1, and a caller has to ask
        // again once the login has gone through.
        postMessage(getSafeHwnd(), WM_LOGIN, 0, 0);
        return -1;
    }
    const int32_t count = IMSGetIPDeviceCount(_ims);
    if (count <= 0) {
        return count;
    }
    const IMSIPDevice* found = IMSGetIPDevices(_ims);
    // A positive count without an array is reported as 0, so the result matches what was added to
    // the list.
    if (!found) {
        return 0;
    }
    devices.insert(devices.end(), found, found + count);
    return count;
}

// Indexes 0 to 7 stand for the ids 4108 to 4115. The range test matters, since 4116 is already the
// next-page button. The result is also null when the button is missing or of another type.
ImageRadioButton* Zezoz2Dlg::layoutButton(int32_t index) const {
    if (index < 0 || index > 7) {
        return nullptr;
    }
    return dynamic_cast<ImageRadioButton*>(button(4108 + static_cast<uint32_t>(index)));
}

// An index outside 0 to 7 becomes the current layout: 3 stays 3, while 9 gives _layout, which
// onLayoutChanged then takes as no change.
int32_t Zezoz2Dlg::layoutIndex(int32_t index) const {
    return index >= 0 && index <= 7 ? index : _layout;
}

// Judges by the last extension alone, whatever its case; the file is not opened or looked for.
// "clip.v2.STRGX" passes. Taking the file name first keeps a dot in a folder name from counting,
// so "a.strg/clip" fails.
bool Zezoz2Dlg::isBackupFilePath(const std::wstring& path) {
    const std::wstring name = std::filesystem::path(path).filename().wstring();
    const size_t dot = name.rfind(L'.');
    const QString kind = dot == std::wstring::npos ? QString() : QString::fromStdWString(name.substr(dot + 1)).toLower();
    return kind == QStringLiteral("strg") || kind == QStringLiteral("strgx");
}

void Zezoz2Dlg::openBackupFile(const std::wstring& path) {
    if (!isBackupFilePath(path)) {
        return;
    }
    // The window is switched to playback and redrawn before the file is handed over, so the
    // message below finds it in that mode.
    changeMode(kPlaybackMode);
    redrawWindow();
    // This must be sent, not posted: the message carries a pointer into the caller's string, which
    // is only sure to live until this call returns.
    sendMessage(getSafeHwnd(), WM_OPEN_BACKUP_FILE, reinterpret_cast<WPARAM>(path.c_str()), 1);
}

LRESULT Zezoz2Dlg::OnSiteSearchText() {
    if (_siteSearch && _siteTree) {
        // The text is read when the message is handled, so the filter uses what the box holds at
        // that moment.
        _siteTree->filterSites(_siteSearch->getWindowText());
    }
    return 0;
}
