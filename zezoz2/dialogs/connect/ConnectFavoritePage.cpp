/*
 * Fills in the favorite-specific parts of the stored-record page: columns, singleton table, row
 * texts, editor and connect request. The base page drives them, and hands request() a copy it took
 * under the table's lock.
 */
#include "zezoz2/dialogs/connect/ConnectFavoritePage.h"

#include "appdata/ConnectionItems.h"
#include "platform/sys/CodePage.h"
#include "zezoz2/dialogs/favorites/FavoriteEditor.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;

ConnectFavoritePage::ConnectFavoritePage() : ConnectStoredPage(kNotice, "IDS_CONFIRM_REMOVE_FAVORITES") {
    DialogTemplates::add(kListTemplateId, pageTemplate({}));
}

std::vector<ConnectPage::Column> ConnectFavoritePage::columns() const {
    return {{"IDS_NAME", 200, LVCFMT_LEFT}, {"IDS_DESCRIPTION", 0, LVCFMT_LEFT}};
}

FavoriteContainer& ConnectFavoritePage::table() const {
    return *FavoriteContainer::getInstance();
}

std::vector<std::wstring> ConnectFavoritePage::rowTexts(const Favorite& favorite) const {
    using platform::sys::ansiToWide;
    return {ansiToWide(favorite.getName()), ansiToWide(favorite.getDescription())};
}

intptr_t ConnectFavoritePage::runEditor(Favorite& favorite, bool adding) {
    return runFavoriteEditor(favorite, adding, this);
}

void ConnectFavoritePage::request(const Favorite& favorite, int32_t mode) {
    // The item lives on this stack frame and travels as a raw pointer. That works because
    // sendToMainWindow returns only after the message is answered.
    ConnectionFavoriteItem item;
    item.favorite() = favorite;
    sendToMainWindow(Zezoz2Dlg::WM_CONNECT_FAVORITE, reinterpret_cast<WPARAM>(&item), mode);
}
