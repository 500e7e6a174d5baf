#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Wnd.h"

class QMenu;

namespace platform::ui {

// Menu item flags and pop-up placement flags, with their Windows values.
constexpr uint32_t MF_STRING = 0x0000;
constexpr uint32_t MF_BYCOMMAND = 0x0000;
constexpr uint32_t MF_ENABLED = 0x0000;
constexpr uint32_t MF_UNCHECKED = 0x0000;
constexpr uint32_t MF_GRAYED = 0x0001;
constexpr uint32_t MF_DISABLED = 0x0002;
constexpr uint32_t MF_CHECKED = 0x0008;
constexpr uint32_t MF_POPUP = 0x0010;
constexpr uint32_t MF_BYPOSITION = 0x0400;
constexpr uint32_t MF_SEPARATOR = 0x0800;

constexpr uint32_t TPM_LEFTALIGN = 0x0000;
constexpr uint32_t TPM_CENTERALIGN = 0x0004;
constexpr uint32_t TPM_RIGHTALIGN = 0x0008;
constexpr uint32_t TPM_TOPALIGN = 0x0000;
constexpr uint32_t TPM_VCENTERALIGN = 0x0010;
constexpr uint32_t TPM_BOTTOMALIGN = 0x0020;
constexpr uint32_t TPM_NONOTIFY = 0x0080;
constexpr uint32_t TPM_RETURNCMD = 0x0100;

// A pop-up menu of command items, separators and sub-menus. Chosen items are commands by identifier.
class CMenu {
public:
    CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    ~CMenu();

    bool createPopupMenu();
    // A command item (MF_STRING with MF_GRAYED, MF_CHECKED) or a separator (MF_SEPARATOR).
    bool appendMenu(uint32_t flags, uint32_t id = 0, const std::wstring& text = std::wstring());
    // A sub-menu; it stays the caller's and must outlive this menu's use.
    bool appendSubMenu(CMenu& subMenu, const std::wstring& text, uint32_t flags = MF_STRING);
    // By command (MF_BYCOMMAND) or by position (MF_BYPOSITION); answer the previous state, or -1.
    int checkMenuItem(uint32_t item, uint32_t flags);
    int enableMenuItem(uint32_t item, uint32_t flags);
    bool deleteMenu(uint32_t item, uint32_t flags);
    int getMenuItemCount() const;
    // The command of a position; 0 for a separator, -1 for a sub-menu or a position out of range.
    int getMenuItemID(int position) const;
    std::wstring getMenuString(uint32_t item, uint32_t flags) const;

    // Sends WM_INITMENUPOPUP to the owner, shows the menu at a screen point and waits for a choice. With TPM_RETURNCMD answers the chosen
    // command (0 for none); otherwise posts WM_COMMAND with the command to the owner (unless TPM_NONOTIFY)
    // and answers whether one was chosen.
    int trackPopupMenu(uint32_t flags, int x, int y, CWnd* owner);

    QMenu* menu() const { return _menu.get(); }

private:
    std::unique_ptr<QMenu> _menu;
};

} // namespace platform::ui
