// The main window's favorite tree, the left panel's add, edit and remove commands on favorites, the live
// connection of a favorite and the mark of the favorite on screen.
#include <map>
#include <string>

#include "appdata/Authorizer.h"
#include "appdata/Favorite.h"
#include "appdata/FavoriteContainer.h"
#include "appdata/Group.h"
#include "appdata/SiteContainer.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/MessageBox.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/panels/DvrPanel.h"
#include "zezoz2/dialogs/favorites/FavoriteEditing.h"
#include "zezoz2/dialogs/favorites/FavoriteEditor.h"
#include "zezoz2/dialogs/favorites/FavoriteTreeBox.h"
#include "zezoz2/LiveSequencer.h"
#include "zezoz2/MainWindowUtilities.h"
#include "zezoz2/dialogs/sites/TreeLook.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;
using platform::com::Variant;

namespace {
// Runs the favorites of the main window: it builds their tree, turns toolbar commands into add,
// edit and remove dialogs, and opens a favorite's sites in the live view. The dialogs work on a
// copy, which goes to FavoriteContainer after the user confirms. A connection first resets the
// viewer, then fills one slot per usable site, and ends with a single connect call.
// _connectedFavorite ties that connection to the tree: it is set while connecting, marked once
// connected, and unmarked and dropped when idle.
constexpr DISPID kInitLiveCamera = 0x120;
constexpr DISPID kSetLiveCamera = 0x121;
constexpr DISPID kConnectLive = 0x122;
constexpr int32_t kFavoriteTab = 1;
constexpr uint32_t kFavoriteOrigin = 2;

// Both pointers are used unchecked, so the edition and its look must be loaded before the first
// call.
Lnf& theme() {
    return *OemIdentifier::getInstance()->getLnf();
}

bool hasSetupRight() {
    return Authorizer::getInstance()->user().hasRight(Zezoz2Dlg::kSetupRight);
}

// The mutex covers the count alone, so the number can be out of date once it is returned. That is
// why addFavorite also checks the result of the container's own add.
int32_t favoriteCount() {
    FavoriteContainer& favorites = *FavoriteContainer::getInstance();
    MutexLock lock(favorites.mutex());
    return static_cast<int32_t>(favorites.records().size());
}

std::wstring wide(const std::string& text) {
    return platform::sys::ansiToWide(text);
}

// The accounts typed during one favorite's connection, by site: each site is asked once.
class CredentialCache {
public:
    struct Entry {
        // A declined prompt is remembered as well, so a site that fills several slots is not asked
        // for again.
        bool cancelled = false;
        std::string user;
        std::string password;
    };
    const Entry* find(const UniqueID& site) const {
        const auto found = _entries.find(idText(site));
        return found == _entries.end() ? nullptr : &found->second;
    }
    // The reference points into the map and outlives later insertions, because std::map does not
    // move its nodes.
    const Entry& enter(const UniqueID& site, Entry entry) { return _entries[idText(site)] = std::move(entry); }

private:
    std::map<std::string, Entry> _entries;
};
} // namespace

void Zezoz2Dlg::createFavoriteTree(const LnfAttributes& attributes) {
    const LnfLayout place = theme().getLayout(3);
    _favoriteTree = std::make_unique<FavoriteTreeBox>(*this);
    const LnfAttributes vertical = zezoz2::TreeLook::verticalBar();
    const LnfAttributes horizontal = zezoz2::TreeLook::horizontalBar();
    _favoriteTree->create(place.x, place.y, place.width, place.height, this, FavoriteTreeBox::kControlId, attributes,
                          &vertical, &horizontal);
    _favoriteTree->setImageList(theme().getImageList(4));
    _favoriteTree->setFontScale(Setup::getInstance()->getInt(kSetupTreeFontSize, 0), false);
    _favoriteTree->reload();
    _favoriteTree->listen();
    // Stays hidden until showFavoriteTree finds the left panel open and the favorite tab chosen.
    _favoriteTree->showWindow(SW_HIDE);
}

void Zezoz2Dlg::showFavoriteTree() {
    if (!_favoriteTree) {
        return;
    }
    const LnfLayout place = theme().getLayout(3);
    const LnfLayout design = theme().getLayout(1);
    // The tree takes the height that the window has gained over its design: a place 400 high in a
    // design 700 high becomes 600 high when the client is 900. The lower bound of 0 covers a
    // client far smaller than the design.
    const int32_t height = std::max(place.height + getClientRect().height() - design.height, 0);
    _favoriteTree->moveWindow(CRect(CPoint(place.x, place.y), CSize(place.width, height)), false);
    _favoriteTree->showWindow(_leftPanel && _treeTab == kFavoriteTab ? SW_SHOW : SW_HIDE);
}

LRESULT Zezoz2Dlg::onFavoriteTreeNotify(const NMHDR& header) {
    switch (header.code) {
    case TreeBox::kChangeCode: updateEditButtons(); return 0;
    case NM_RCLICK:
        _favoriteTree->onRightClick();
        // A nonzero result tells the tree control that the right click has been handled.
        return 1;
    case TVN_BEGINDRAG: {
        // The cast relies on NMHDR being the first member of NMTREEVIEW, and is valid because this
        // code comes with that larger record.
        const auto& record = reinterpret_cast<const NMTREEVIEW&>(header);
        _favoriteTree->beginDrag(CPoint(record.ptDrag.x, record.ptDrag.y));
        return 0;
    }
    default: return 0;
    }
}

// Returns false for a command it does not own, or while another tab is active, so that the caller
// can go on with it. Add, edit and remove have two command numbers each, 16 apart, as with 4139
// and 4155, since showLeftPanel shows one of two button sets.
bool Zezoz2Dlg::onFavoriteCommand(uint32_t command) {
    if (_treeTab != kFavoriteTab || !_favoriteTree) {
        return false;
    }
    switch (command) {
    case 4139: case 4155: addFavorite(); return true;
    case 4140: case 4156:
    case 4141: case 4157: {
        const bool edit = command == 4140 || command == 4156;
        // The selected item picks the target: a group goes to the group methods, all else to the
        // favorite methods, which return at once if the node is not a favorite.
        if (_favoriteTree->isGroupItem(_favoriteTree->getSelectedItem())) {
            edit ? editGroup(Group::kFavoriteGroup) : removeGroup(Group::kFavoriteGroup);
        } else {
            edit ? editFavorite() : removeFavorite();
        }
        return true;
    }
    default: return false;
    }
}

// Adding needs room below kMaxFavorites but no selection; editing and removing need a selected
// node, which may be a group. Without the setup right all of them are disabled.
void Zezoz2Dlg::updateFavoriteEditButtons() {
    const bool right = hasSetupRight();
    const bool selected = _favoriteTree && _favoriteTree->nodeOf(_favoriteTree->getSelectedItem()) != nullptr;
    for (uint32_t command : {4139u, 4155u}) {
        enableButton(command, right && favoriteCount() < kMaxFavorites);
    }
    for (uint32_t command : {4140u, 4141u, 4156u, 4157u}) {
        enableButton(command, right && selected);
    }
}

void Zezoz2Dlg::addFavorite() {
    if (favoriteCount() >= kMaxFavorites || !_favoriteTree) {
        return;
    }
    auto favorite = std::make_unique<Favorite>();
    UniqueID group = UniqueID::valueOf("");
    _favoriteTree->selectedGroup(group);
    favorite->setGroupId(group);
    // The slots of the live view: tile i of a stored site becomes slot i.
    const int32_t tiles = std::min<int32_t>(_control.GetMaxCameraCount(), Favorite::kSlots);
    for (int16_t tile = 0; tile < tiles; ++tile) {
        // A tile that is still connecting counts as in use, so a favorite can be made before its
        // sites have answered.
        if (!_control.Connecting(tile) && !_control.Connected(tile)) {
            continue;
        }
        const auto info = _control.GetLiveSiteInfo(tile);
        const UniqueID site = UniqueID::valueOf(platform::sys::wideToUtf8(info.siteId).c_str());
        Site stored;
        // A tile whose site has no stored record, such as a recorder that was merely found, leaves
        // its slot unset.
        if (findSite(site, stored)) {
            favorite->setSlotSite(tile, site);
            favorite->setSlotCamera(tile, info.siteCamera);
        }
    }
    if (runFavoriteEditor(*favorite, true, this) != IDOK) {
        return;
    }
    bool added = false;
    {
        FavoriteContainer& favorites = *FavoriteContainer::getInstance();
        // The lock is taken after the editor has closed, so the table is not blocked while the
        // user types. It ends before updateEditButtons, which counts the favorites under the same
        // mutex.
        MutexLock lock(favorites.mutex());
        added = favorites.add(favorite);
    }
    if (!added) {
        messageBox(this, languageText("IDS_CANNOT_SAVE"), productName(), MB_OK | MB_ICONWARNING);
    }
    updateEditButtons();
}

void Zezoz2Dlg::editFavorite() {
    const SiteTreeNode* node = _favoriteTree ? _favoriteTree->nodeOf(_favoriteTree->getSelectedItem()) : nullptr;
    Favorite favorite;
    // findFavorite fills a local copy, so cancelling the editor leaves the stored favorite as it
    // was.
    if (!node || node->kind != FavoriteTreeBox::kFavorite || !findFavorite(node->id, favorite)) {
        return;
    }
    if (runFavoriteEditor(favorite, false, this) == IDOK && !FavoriteContainer::getInstance()->update(favorite)) {
        messageBox(this, languageText("IDS_CANNOT_SAVE"), productName(), MB_OK | MB_ICONWARNING);
    }
}

void Zezoz2Dlg::removeFavorite() {
    const HTREEITEM item = _favoriteTree ? _favoriteTree->getSelectedItem() : 0;
    const SiteTreeNode* node = _favoriteTree ? _favoriteTree->nodeOf(item) : nullptr;
    if (!node || node->kind != FavoriteTreeBox::kFavorite) {
        return;
    }
    // The id is copied because the question box runs a message loop, in which the tree may replace
    // its nodes; the node pointer is not used after it.
    const UniqueID id = node->id;
    const std::wstring text = MainWindowUtilities::withArgument(languageText("IDS_CONFIRM_REMOVE_WITH_ARG0"),
                                                                _favoriteTree->getItemText(item));
    if (messageBox(this, text, productName(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    Favorite favorite;
    // The favorite is looked up again by id after the answer. If it has gone meanwhile, there is
    // nothing to remove and no message appears.
    if (findFavorite(id, favorite) && !FavoriteContainer::getInstance()->remove(favorite)) {
        messageBox(this, languageText("IDS_CANNOT_SAVE"), productName(), MB_OK | MB_ICONWARNING);
    }
    updateEditButtons();
}

void Zezoz2Dlg::connectFavoriteLive(const Favorite& favorite) {
    // Clears the viewer's earlier slots, so it has to come before the first kSetLiveCamera.
    _control.invoke(kInitLiveCamera);
    CredentialCache accounts;
    int32_t entered = 0;
    // A running sequence must not stop at a prompt, so its sites connect with the accounts they
    // have stored.
    const bool asks = !isSequenceRunning();
    const int16_t encType = MainWindowUtilities::encType();
    for (int16_t tile = 0; tile < Favorite::kSlots; ++tile) {
        // A copy made under the table's lock, which is not held while the account is asked for.
        Site site;
        if (!findSite(favorite.getSlotSite(tile), site)) {
            continue;
        }
        if (asks && !site.getAutoLogin()) {
            const CredentialCache::Entry* account = accounts.find(site.getId());
            // With one site in slots 0 and 3, slot 0 prompts and stores the answer, and slot 3
            // reuses it.
            if (!account) {
                const bool confirmed = promptSiteAccount(site, kFavoriteOrigin, false);
                account = &accounts.enter(site.getId(), {!confirmed, site.getUser(), site.getPassword()});
            }
            if (account->cancelled) {
                continue;
            }
            site.setUser(account->user.c_str());
            site.setPassword(account->password.c_str());
        }
        if (!resolveSiteAddress(site, true)) {
            continue;
        }
        // Counts the slots handed to the viewer, not the sites that answer; the connection itself
        // has not begun yet.
        ++entered;
        const int16_t camera = static_cast<int16_t>(FavoriteEditing::shownChannel(site, favorite.getSlotCamera(tile)));
        _control.invoke(kSetLiveCamera,
                        {Variant::i2(tile), Variant::text(wide(site.getName())), Variant::text(wide(site.getAddress())),
                         Variant::i2(static_cast<int16_t>(site.getLivePort())), Variant::text(wide(site.getUser())),
                         Variant::text(wide(site.getPassword())), Variant::i2(encType), Variant::i2(camera),
                         Variant::text(wide(idText(site.getId()))), Variant::ui4(kFavoriteOrigin)});
    }
    // Leaves before the layout and the connection state change, so a favorite with no usable slot
    // does not put the window into the connecting state.
    if (entered == 0) {
        const std::wstring text = languageText("IDS_REMOTE_SITE_NOT_FOUND");
        _control.ShowMessage(text, MainWindowUtilities::messageDelay(text));
        return;
    }
    applyRecordLayout(favorite.getLayout());
    setConnectionState(kConnecting);
    // A favorite already held is kept; markConnectedFavorite drops it when the connection becomes
    // idle.
    if (!_connectedFavorite) {
        _connectedFavorite = std::make_unique<Favorite>(favorite);
    }
    _control.invoke(kConnectLive);
}

// Reacts to idle and connected; kConnecting changes nothing. Event pop-ups are switched off while
// a favorite is connected, and are not allowed again while a running sequence contains a favorite.
void Zezoz2Dlg::markConnectedFavorite(int32_t state) {
    if (state == kIdle) {
        if (_connectedFavorite && _favoriteTree) {
            // The mark has to be taken off before the reset, since the tree needs the record to
            // find its item.
            _favoriteTree->setFavoriteConnected(*_connectedFavorite, false);
        }
        _connectedFavorite.reset();
    } else if (state == kConnected) {
        if (_connectedFavorite) {
            if (_favoriteTree) {
                _favoriteTree->setFavoriteConnected(*_connectedFavorite, true);
            }
            if (_dvrPanel) {
                _dvrPanel->setEventPopupAllowed(false);
            }
        } else if (_dvrPanel && !(isSequenceRunning() && LiveSequencer::getInstance()->hasFavoriteEntry())) {
            _dvrPanel->setEventPopupAllowed(true);
        }
    }
}
