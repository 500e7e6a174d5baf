/*
 * Gives a QMenu the calls and flags of a Windows pop-up menu. Each command item is a QAction that
 * carries its identifier as the action's data, and lookups by command or by position go through
 * one recursive search. createPopupMenu() has to come first: until then appending fails, searches
 * find nothing and the item count is -1. Showing the menu blocks until a choice is made, which is
 * then either returned or posted to the owner as WM_COMMAND.
 */
#include "platform/ui/Menu.h"

#include <QAction>
#include <QMenu>

namespace platform::ui {
namespace {
uint32_t commandOf(const QAction* action) {
    return action->data().toUInt();
}

// The item a command names (sub-menus included) or the item at a position.
QAction* findItem(QMenu* menu, uint32_t item, uint32_t flags) {
    // A CMenu without a created QMenu ends up here, so the callers need no check of their own.
    if (!menu) {
        return nullptr;
    }
    const QList<QAction*> actions = menu->actions();
    // A position counts only this menu's own entries, with separators and sub-menus taking a place
    // each.
    if (flags & MF_BYPOSITION) {
        return item < static_cast<uint32_t>(actions.size()) ? actions[static_cast<int>(item)] : nullptr;
    }
    // The search goes depth first and the first match wins when an identifier occurs twice. An
    // item that opens a sub-menu is never matched itself, so it can be reached by position only.
    // Separators are passed over because they carry no data, which reads as 0 and would otherwise
    // match command 0.
    for (QAction* action : actions) {
        if (QMenu* sub = action->menu()) {
            if (QAction* found = findItem(sub, item, flags)) {
                return found;
            }
        } else if (!action->isSeparator() && commandOf(action) == item) {
            return action;
        }
    }
    return nullptr;
}
} // namespace

CMenu::CMenu() = default;

CMenu::~CMenu() = default;

bool CMenu::createPopupMenu() {
    _menu = std::make_unique<QMenu>();
    return true;
}

// MF_POPUP is refused because a sub-menu needs a CMenu to attach, which appendSubMenu() takes.
bool CMenu::appendMenu(uint32_t flags, uint32_t id, const std::wstring& text) {
    if (!_menu || (flags & MF_POPUP)) {
        return false;
    }
    if (flags & MF_SEPARATOR) {
        _menu->addSeparator();
        return true;
    }
    QAction* action = _menu->addAction(QString::fromStdWString(text));
    action->setData(id);
    // Qt reports an action as checked only while it is checkable. An item added without MF_CHECKED
    // becomes checkable when checkMenuItem() first reaches it.
    action->setCheckable((flags & MF_CHECKED) != 0);
    action->setChecked((flags & MF_CHECKED) != 0);
    action->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    return true;
}

bool CMenu::appendSubMenu(CMenu& subMenu, const std::wstring& text, uint32_t flags) {
    // Adding a menu to itself would make findItem() recurse without end.
    if (!_menu || !subMenu._menu || &subMenu == this) {
        return false;
    }
    subMenu._menu->setTitle(QString::fromStdWString(text));
    // The action added here is the sub-menu's own menuAction(). QMenu::addMenu() takes no
    // ownership, so deleteMenu() must not delete it.
    QAction* action = _menu->addMenu(subMenu._menu.get());
    action->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    return true;
}

int CMenu::checkMenuItem(uint32_t item, uint32_t flags) {
    QAction* action = findItem(_menu.get(), item, flags);
    if (!action) {
        return -1;
    }
    const int previous = action->isChecked() ? static_cast<int>(MF_CHECKED) : static_cast<int>(MF_UNCHECKED);
    action->setCheckable(true);
    action->setChecked((flags & MF_CHECKED) != 0);
    return previous;
}

int CMenu::enableMenuItem(uint32_t item, uint32_t flags) {
    QAction* action = findItem(_menu.get(), item, flags);
    if (!action) {
        return -1;
    }
    // A disabled item is reported as MF_GRAYED whichever flag disabled it: set with MF_DISABLED
    // (2), it answers 1.
    const int previous = action->isEnabled() ? static_cast<int>(MF_ENABLED) : static_cast<int>(MF_GRAYED);
    action->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    return previous;
}

bool CMenu::deleteMenu(uint32_t item, uint32_t flags) {
    QAction* action = findItem(_menu.get(), item, flags);
    if (!action) {
        return false;
    }
    // Deleting a QAction also takes it out of the menu that shows it, nested menus included.
    if (!action->menu()) {
        delete action;
        return true;
    }
    // A sub-menu's item belongs to the sub-menu, which stays its owner's: it only leaves the menus.
    for (QObject* holder : action->associatedObjects()) {
        // associatedObjects() answers a copy of the list, so taking the action out of a menu does
        // not disturb the loop.
        if (auto* widget = qobject_cast<QWidget*>(holder)) {
            widget->removeAction(action);
        }
    }
    return true;
}

int CMenu::getMenuItemCount() const {
    return _menu ? static_cast<int>(_menu->actions().size()) : -1;
}

int CMenu::getMenuItemID(int position) const {
    QAction* action =
        position >= 0 ? findItem(_menu.get(), static_cast<uint32_t>(position), MF_BYPOSITION) : nullptr;
    // The sub-menu test comes first because such an action has no command data and would otherwise
    // read as 0, the answer for a separator.
    if (!action || action->menu()) {
        return -1;
    }
    return action->isSeparator() ? 0 : static_cast<int>(commandOf(action));
}

std::wstring CMenu::getMenuString(uint32_t item, uint32_t flags) const {
    QAction* action = findItem(_menu.get(), item, flags);
    return action ? action->text().toStdWString() : std::wstring();
}

int CMenu::trackPopupMenu(uint32_t flags, int x, int y, CWnd* owner) {
    if (!_menu) {
        return 0;
    }
    const QSize size = _menu->sizeHint();
    // The point is the left edge unless a flag moves it: with x = 300 and a width of 120,
    // TPM_CENTERALIGN gives 240 and TPM_RIGHTALIGN 180. TPM_RIGHTALIGN wins if both are set.
    const int left = (flags & TPM_RIGHTALIGN)    ? x - size.width()
                     : (flags & TPM_CENTERALIGN) ? x - size.width() / 2
                                                 : x;
    const int top = (flags & TPM_BOTTOMALIGN)    ? y - size.height()
                    : (flags & TPM_VCENTERALIGN) ? y - size.height() / 2
                                                 : y;
    if (owner) {
        sendMessage(owner->handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(this), 0);
    }
    const QAction* chosen = _menu->exec(QPoint(left, top));
    // exec() answers null when the menu is dismissed, which becomes command 0. An item with
    // identifier 0 therefore cannot be told from no choice.
    const uint32_t command = chosen && !chosen->menu() ? commandOf(chosen) : 0;
    if (flags & TPM_RETURNCMD) {
        return static_cast<int>(command);
    }
    if (command != 0 && owner && !(flags & TPM_NONOTIFY)) {
        // The command is posted, not sent, so the owner handles it after this call has returned.
        // It travels in the low word, so only its lower 16 bits arrive, while TPM_RETURNCMD
        // answers it whole.
        postMessage(owner->handle(), WM_COMMAND, makeWParam(static_cast<uint16_t>(command), 0), 0);
    }
    return command != 0 ? 1 : 0;
}

} // namespace platform::ui
