#pragma once

#include <cstdint>

#include "platform/ui/Messages.h"

namespace platform::ui {

// Notification codes of the standard controls beyond those of Messages.h, with their Windows values.
constexpr uint16_t BN_DOUBLECLICKED = 5;
constexpr uint16_t STN_CLICKED = 0;
constexpr uint16_t STN_DBLCLK = 1;
constexpr uint16_t EN_SETFOCUS = 0x0100;
constexpr uint16_t EN_MAXTEXT = 0x0501;
constexpr uint16_t CBN_DBLCLK = 2;
constexpr uint16_t CBN_KILLFOCUS = 4;
constexpr uint16_t CBN_EDITCHANGE = 5;
constexpr uint16_t CBN_DROPDOWN = 7;
constexpr uint16_t CBN_CLOSEUP = 8;

constexpr int32_t NM_RDBLCLK = -6;
constexpr int32_t LVN_ITEMCHANGED = -101;
constexpr int32_t LVN_COLUMNCLICK = -108;
constexpr int32_t LVN_BEGINDRAG = -109;
constexpr int32_t TVN_SELCHANGED = -451;
constexpr int32_t TVN_ITEMEXPANDING = -454;
constexpr int32_t TVN_ITEMEXPANDED = -455;
constexpr int32_t TVN_BEGINDRAG = -456;
constexpr int32_t TCN_SELCHANGE = -551;
constexpr int32_t TCN_SELCHANGING = -552;
constexpr int32_t DTN_DATETIMECHANGE = -759;

// List-view item states and the parts of an item that a change touched.
constexpr uint32_t LVIS_FOCUSED = 0x0001;
constexpr uint32_t LVIS_SELECTED = 0x0002;
constexpr uint32_t LVIS_STATEIMAGEMASK = 0xF000;
constexpr uint32_t LVIF_STATE = 0x0008;
// The state image of a check box: 1 unchecked, 2 checked.
constexpr uint32_t indexToStateImageMask(uint32_t index) {
    return index << 12;
}

// Tree-view actions and item states.
constexpr uint32_t TVC_UNKNOWN = 0;
constexpr uint32_t TVC_BYMOUSE = 1;
constexpr uint32_t TVC_BYKEYBOARD = 2;
constexpr uint32_t TVE_COLLAPSE = 1;
constexpr uint32_t TVE_EXPAND = 2;
constexpr uint32_t TVE_TOGGLE = 3;
constexpr uint32_t TVIS_SELECTED = 0x0002;
constexpr uint32_t TVIS_EXPANDED = 0x0020;

struct POINT {
    int32_t x;
    int32_t y;
};

// The calendar time of date controls.
struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0;
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};

// A list-view item change or a column click.
struct NMLISTVIEW {
    NMHDR hdr;
    int32_t iItem;
    int32_t iSubItem;
    uint32_t uNewState;
    uint32_t uOldState;
    uint32_t uChanged;
    POINT ptAction;
    LPARAM lParam;
};

// A click on a list view (NM_CLICK, NM_DBLCLK, NM_RCLICK).
struct NMITEMACTIVATE {
    NMHDR hdr;
    int32_t iItem;
    int32_t iSubItem;
    uint32_t uNewState;
    uint32_t uOldState;
    uint32_t uChanged;
    POINT ptAction;
    LPARAM lParam;
    uint32_t uKeyFlags;
};

using HTREEITEM = uintptr_t;

// The part of a tree-view item that notifications carry (the text is not carried).
struct TVITEM {
    uint32_t mask;
    HTREEITEM hItem;
    uint32_t state;
    uint32_t stateMask;
    int32_t iImage;
    int32_t iSelectedImage;
    int32_t cChildren;
    LPARAM lParam;
};

struct NMTREEVIEW {
    NMHDR hdr;
    uint32_t action;
    TVITEM itemOld;
    TVITEM itemNew;
    POINT ptDrag;
};

constexpr uint32_t GDT_VALID = 0;
constexpr uint32_t GDT_NONE = 1;

struct NMDATETIMECHANGE {
    NMHDR hdr;
    uint32_t dwFlags;
    SYSTEMTIME st;
};

} // namespace platform::ui
