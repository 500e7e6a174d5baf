#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "appdata/IDatabaseListener.h"
#include "basekit/UniqueID.h"
#include "basekit/thread/Mutex.h"
#include "uikit/TreeBox.h"

class AbstractDatabaseTable;
class ConnectionItem;
class Group;

// What every item of the site and favorite trees carries as its item data.
struct SiteTreeNode {
    static constexpr int32_t kGroup = 0;
    static constexpr int32_t kSite = 1;
    static constexpr int32_t kCamera = 2;

    int32_t kind = kSite;
    // The group's id for a group item, the member's id otherwise.
    UniqueID id = UniqueID::valueOf("");
    // 0 to 15 for a camera item, -1 otherwise.
    int16_t camera = -1;
};

// What the site and favorite trees share: groups at the top holding their members, nodes owned by the
// tree, the item search by id, the group rename and removal, the menu's greying and the drag of a member
// into another group inside the tree.
class GroupedTreeBox : public TreeBox {
public:
    static constexpr uint32_t kConnectCommand = 1;
    static constexpr uint32_t kEditCommand = 2;
    static constexpr uint32_t kRemoveCommand = 3;
    static constexpr uint32_t kSetupRight = 0x1;
    static constexpr uint32_t kLiveRight = 0x100;
    static constexpr uint32_t kPlaybackRight = 0x10000;

    // Which entries of an item's menu are greyed.
    struct MenuState {
        bool connectGreyed;
        bool editGreyed;
    };
    // mode: 0 live, 1 playback.
    static MenuState menuState(bool connected, uint32_t rights, int32_t mode);

    // The window a tree serves: its mode and its commands on the selected group; each tree adds those on
    // its members.
    class Host {
    public:
        virtual ~Host() = default;
        // 0 live, 1 playback.
        virtual int32_t treeMode() const = 0;
        virtual void editGroup(int32_t kind) = 0;
        virtual void removeGroup(int32_t kind) = 0;
    };

    ~GroupedTreeBox() override;

    // Leaves the tables listen registered the tree on; nothing when it is not registered.
    void stopListening();

    const SiteTreeNode* nodeOf(platform::ui::HTREEITEM item) const;
    bool isGroupItem(platform::ui::HTREEITEM item) const;
    // Depth first from the root: the first item of the kind with the id; 0 when there is none.
    platform::ui::HTREEITEM findItem(int32_t kind, const UniqueID& id) const;
    platform::ui::HTREEITEM findGroupItem(const UniqueID& id) const { return findItem(SiteTreeNode::kGroup, id); }
    bool isDraggingInside() const { return _dragged != 0; }
    // The ids of the item's children, appended to the list; their number.
    int32_t collectChildIds(platform::ui::HTREEITEM item, std::vector<UniqueID>& ids);
    // The group a new member would join from the selection: a group item, a member's parent, a camera's
    // grandparent; false when the selection is in no group.
    bool selectedGroup(UniqueID& group) const;
    // A right click (NM_RCLICK): the context menu at the place of the click.
    void onRightClick();
    // The context menu's command on an item, as if chosen.
    virtual void runMenuCommand(platform::ui::HTREEITEM item, uint32_t command) = 0;
    // What a drag of the item carries to the viewer in the suite's drag format; empty for a group item or a
    // member that is gone.
    virtual std::vector<uint8_t> dragBlock(platform::ui::HTREEITEM item) const = 0;
    // The drag of the selected item (TVN_BEGINDRAG) from a point of the client area: a member to the viewer
    // in editions that drag and drop, else into another group of the tree when the tree has groups.
    void beginDrag(platform::ui::CPoint point);

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    // Registers the listener on the members' table (its cache guarded by memberLock) and the tree on the
    // table of the kind's groups.
    void listenTo(AbstractDatabaseTable& members, Mutex& memberLock, IDatabaseListener& listener,
                  int32_t groupKind);
    // A group added to the group table.
    virtual void onGroupAdded(const Group& group) = 0;
    // Whether the edition shows the kind's groups.
    virtual bool hasGroups() const = 0;
    // The greying of the menu's entries for a member shown connected or not (false for a group).
    virtual MenuState menuStateOf(bool connected) const = 0;

    // The items of the table's groups, sorted at the top, by the group's id text.
    std::unordered_map<std::string, platform::ui::HTREEITEM> insertGroupItems(int32_t groupKind);
    // A group's item added after the given one and selected.
    void insertGroupItem(const Group& group, platform::ui::HTREEITEM after);
    // Whether a member's item leaves its place for the group's item (0: the top level): not when it is
    // already one of the group's children.
    bool joinsOtherGroup(platform::ui::HTREEITEM item, platform::ui::HTREEITEM group, const UniqueID& id);
    // Removes the member's item and its children; its group's image follows. False when there is none.
    bool removeMemberItem(int32_t kind, const UniqueID& id);

    // Through the batch when one is given.
    platform::ui::HTREEITEM insertNode(const std::wstring& text, int32_t image, platform::ui::HTREEITEM parent,
                                       platform::ui::HTREEITEM after, const SiteTreeNode& node,
                                       ItemBatch* batch = nullptr);
    void freeNode(platform::ui::HTREEITEM item);
    void clearItems();
    void deleteChildren(platform::ui::HTREEITEM item);
    // The item in the suite's drag format; empty when it does not fit.
    static std::vector<uint8_t> dragBytes(const ConnectionItem& item);
    // Group image base (0), plus the connected step when a member shows connected, plus one when expanded.
    void applyGroupImage(platform::ui::HTREEITEM group);
    int32_t imageOf(platform::ui::HTREEITEM item) const;
    bool isExpanded(platform::ui::HTREEITEM item) const;

    void onGroupUpdated(const Group& group);
    void onGroupRemoved(const Group& group);

    // The internal drag of a member item from a point of the client area.
    void startInternalDrag(platform::ui::HTREEITEM item, platform::ui::CPoint point);

    // Whether a member's image shows it connected.
    virtual bool showsConnected(int32_t image) const = 0;
    // The dropped member joins the group (an id naming no group: none); false when the member is gone.
    virtual void moveToGroup(const SiteTreeNode& member, const UniqueID& group) = 0;
    // The menu of the item at the screen point (-1, -1: the cursor's place): Connect for a member, then
    // Edit and Remove; nothing for a camera.
    void showContextMenu(platform::ui::CPoint screenPoint);

    // One change of the tree: the members' table lock (while listening), then the tree lock. A deleted
    // item can move the selection, which the parent answers by reading the tables; the selection the change
    // asks for is made once both are released.
    class TreeChange {
    public:
        explicit TreeChange(GroupedTreeBox& tree) : _tree(tree), _memberLock(tree._memberLock) {
            if (_memberLock) {
                _memberLock->lock();
            }
            _tree._lock.lock();
        }
        TreeChange(const TreeChange&) = delete;
        TreeChange& operator=(const TreeChange&) = delete;
        ~TreeChange() {
            _tree._lock.unlock();
            if (_memberLock) {
                _memberLock->unlock();
            }
            if (_selects) {
                _tree.selectItem(_selected);
            }
        }
        void select(platform::ui::HTREEITEM item) {
            _selected = item;
            _selects = true;
        }

    private:
        GroupedTreeBox& _tree;
        Mutex* const _memberLock;
        platform::ui::HTREEITEM _selected = 0;
        bool _selects = false;
    };

    // Used on the UI thread only. The tables' locks are taken before it: group table, then members' table,
    // then the tree; their listener callbacks arrive holding them.
    mutable Mutex _lock;

private:
    // Hands the group table's changes to the tree.
    class GroupListener : public IDatabaseListener {
    public:
        explicit GroupListener(GroupedTreeBox& tree) : _tree(tree) {}
        void onTableChanged(int32_t change, const AbstractDatabaseRecord& record) override;

    private:
        GroupedTreeBox& _tree;
    };

    void moveInternalDrag(platform::ui::CPoint point);
    void dropInternal(platform::ui::CPoint point);
    bool insideTreeArea(platform::ui::CPoint point) const;

    GroupListener _groupListener{*this};
    // The tables listened to, while the tree is registered.
    AbstractDatabaseTable* _members = nullptr;
    Mutex* _memberLock = nullptr;
    IDatabaseListener* _memberListener = nullptr;
    AbstractDatabaseTable* _groups = nullptr;
    platform::ui::HTREEITEM _dragged = 0;
    // The screen place of the last mouse message.
    platform::ui::CPoint _lastMouse{-1, -1};
    // Every item's node; they stay where they are, and a freed one is used again.
    std::deque<SiteTreeNode> _nodes;
    std::vector<SiteTreeNode*> _freeNodes;
};
