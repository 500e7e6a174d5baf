#pragma once

#include "appdata/Favorite.h"
#include "appdata/FavoriteContainer.h"
#include "zezoz2/dialogs/connect/ConnectStoredPage.h"

// The stored favorites (page key 1, live mode): opens one through the main window (0x50A) and adds, edits
// and removes favorites with the edition's favorite editor.
class ConnectFavoritePage : public ConnectStoredPage<Favorite, FavoriteContainer> {
public:
    static constexpr uint32_t kNotice = 0x601;

    ConnectFavoritePage();

protected:
    std::vector<Column> columns() const override;
    FavoriteContainer& table() const override;
    std::vector<std::wstring> rowTexts(const Favorite& favorite) const override;
    intptr_t runEditor(Favorite& favorite, bool adding) override;
    void request(const Favorite& favorite, int32_t mode) override;
};
