#pragma once

#include <cstdint>
#include <vector>

#include "appdata/IDatabaseListener.h"
#include "zezoz2/dialogs/sites/GroupedTreeBox.h"

class Favorite;
class Group;

// The main window's tree of favorites (control 2309): favorite groups, their favorites in name order. It
// follows the favorites and favorite-group tables as their listener, marks the favorite on screen, asks its
// host to connect (0x50A to the parent), edit or remove, and drags a favorite to the viewer or, with
// favorite groups, into another group.
class FavoriteTreeBox : public GroupedTreeBox, public IDatabaseListener {
public:
    static constexpr uint32_t kControlId = 2309;
    static constexpr uint32_t WM_CONNECT_FAVORITE = 0x50A;
    static constexpr int32_t kFavorite = SiteTreeNode::kSite;
    // Image indices; a group shows one more while expanded, two more while a favorite in it is connected.
    static constexpr int32_t kGroupImage = 0;
    static constexpr int32_t kFavoriteImage = 4;
    static constexpr int32_t kConnectedImage = 5;

    // The window the tree serves, with the edit and remove commands on the selected favorite.
    class Host : public GroupedTreeBox::Host {
    public:
        virtual void editFavorite() = 0;
        virtual void removeFavorite() = 0;
    };

    // A favorite connects only live: Connect is greyed in any other mode, while it is on screen, or
    // without the mode's right.
    static MenuState favoriteMenuState(bool connected, uint32_t rights, int32_t mode);

    explicit FavoriteTreeBox(Host& host);
    ~FavoriteTreeBox() override;

    // Registers on the favorites and favorite-group tables; the tree leaves both before it goes.
    void listen();

    void reload();
    void setFavoriteConnected(const Favorite& favorite, bool connected);
    platform::ui::HTREEITEM findFavoriteItem(const UniqueID& id) const { return findItem(kFavorite, id); }
    bool isFavoriteItem(platform::ui::HTREEITEM item) const;

    void onTableChanged(int32_t change, const AbstractDatabaseRecord& record) override;

    void runMenuCommand(platform::ui::HTREEITEM item, uint32_t command) override;
    // The favorite in the suite's drag format.
    std::vector<uint8_t> dragBlock(platform::ui::HTREEITEM item) const override;

private:
    // A copy of the stored favorite of the item; false when it is gone.
    bool storedFavorite(const SiteTreeNode& node, Favorite& copy) const;

    void onFavoriteAdded(const Favorite& favorite);
    void onFavoriteUpdated(const Favorite& favorite);
    void onFavoriteRemoved(const Favorite& favorite);
    void onGroupAdded(const Group& group) override;

    bool hasGroups() const override;
    MenuState menuStateOf(bool connected) const override;
    bool showsConnected(int32_t image) const override { return image == kConnectedImage; }
    void moveToGroup(const SiteTreeNode& member, const UniqueID& group) override;

    Host& _host;
};
